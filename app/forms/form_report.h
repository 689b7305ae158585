#pragma once
// The report window ("テキスト内容"): one text field with both scroll bars
// in a Japanese serif font, shown modally for reading and free editing.
// The daily report and the reservation editor both use it.
#include <QDialog>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace zib {

class TFormReport : public QDialog {
  Q_OBJECT
 public:
  explicit TFormReport(QWidget* parent = nullptr);

  // The field filled with the lines, without showing the window.
  void SetLines(const std::vector<std::string>& lines);
  std::vector<std::string> Lines() const;
  // Shows the window modally with the lines; the lines as edited.
  std::vector<std::string> Execute(const std::vector<std::string>& lines);

  QPlainTextEdit* Memo = nullptr;
};

}  // namespace zib
