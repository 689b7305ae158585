// zib: the telescope-control program with its sky chart.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>

#include "app/forms/main_form.h"
#include "app/forms/qt_translation.h"
#include "common/vector_state.h"
#include "platform/clock.h"
#include "platform/document_opener.h"
#include "platform/file_settings_store.h"
#include "platform/open_transport.h"
#include "platform/qt/qt_message_box.h"

namespace {

// Before each event reaches our handlers, the upper vector state that Qt's
// own code may have left dirty is cleared (see common/vector_state.h).
class CleanVectorState final : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent*) override {
    zib::ClearUpperVectorState();
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a settings save fail with a message instead of
  // ending the program.
  zib::IgnoreFileSizeSignal();
  QApplication app(argc, argv);
  CleanVectorState cleanVectorState;
  app.installEventFilter(&cleanVectorState);
  app.setApplicationName("zib");
  // The program works in its own folder, where the bundled data files are,
  // wherever it was started from.
  QDir::setCurrent(QCoreApplication::applicationDirPath());
  // Qt's standard dialogs and buttons in Japanese (Debian: qt6-translations-l10n).
  zib::InstallQtJapanese(app);
  // The user interface is Japanese: prefer the Japanese forms of the CJK
  // glyphs, and the half-width katakana of the captions.
  for (const char* family : {"Noto Sans CJK JP", "IPAGothic", "IPAexGothic"}) {
    if (QFontDatabase::families().contains(QString::fromUtf8(family))) {
      QFont f(QString::fromUtf8(family));
      f.setPointSize(app.font().pointSize());
      app.setFont(f);
      break;
    }
  }

  zib::FileSettingsStore store(zib::FileSettingsStore::DefaultPath());
  zib::SystemClock clock;
  zib::QtMessageBox box;
  // The camera control program's batch documents open with the desktop's
  // application for their type (it outlives the window and its cycle).
  zib::XdgDocumentOpener opener;
  zib::TMainForm form(store, clock, box);
  form.shell().SetTransportOpener(zib::OpenTransport);
  form.shell().SetDocumentOpener(&opener);
  form.CreateDialogs();
  form.show();
  return app.exec();
}
