#pragma once
// Qt's own texts (the file chooser, the standard buttons) in Japanese, like
// every other text of the program.
#include <QCoreApplication>
#include <QTranslator>

namespace zib {

// Installs Qt's Japanese translation ("qtbase_ja" from Qt's translation
// folder) into the application. The translator belongs to the application;
// nullptr when the translation is not installed on this machine (Qt's texts
// then stay in English).
QTranslator* InstallQtJapanese(QCoreApplication& app);

}  // namespace zib
