#include "app/forms/qt_translation.h"

#include <QLibraryInfo>
#include <QLocale>

namespace zib {

QTranslator* InstallQtJapanese(QCoreApplication& app) {
  auto* tr = new QTranslator(&app);
  if (!tr->load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete tr;
    return nullptr;
  }
  QCoreApplication::installTranslator(tr);
  return tr;
}

}  // namespace zib
