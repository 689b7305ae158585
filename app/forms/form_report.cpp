#include "app/forms/form_report.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>

#include "app/daily_report.h"
#include "app/forms/forms_common.h"

namespace zib {

TFormReport::TFormReport(QWidget* parent) : QDialog(parent) {
  setObjectName("FormReport");
  setWindowTitle(Q(kReportCaption));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName("Memo");
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // A Japanese serif face in place of the original's Mincho.
  QFont font;
  font.setFamilies({QStringLiteral("Noto Serif CJK JP"), QStringLiteral("Noto Sans Mono CJK JP")});
  font.setPointSize(10);
  Memo->setFont(font);
  root->addWidget(Memo);
  resize(640, 480);
}

void TFormReport::SetLines(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& l : lines) list << Q(l);
  Memo->setPlainText(list.join(QLatin1Char('\n')));
}

std::vector<std::string> TFormReport::Lines() const {
  std::vector<std::string> out;
  const QString text = Memo->toPlainText();
  if (text.isEmpty()) return out;
  for (const QString& l : text.split(QLatin1Char('\n'))) out.push_back(S(l));
  return out;
}

std::vector<std::string> TFormReport::Execute(const std::vector<std::string>& lines) {
  SetLines(lines);
  exec();
  return Lines();
}

}  // namespace zib
