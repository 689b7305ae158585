#pragma once
// The sync dialog ("架台と同期"): the target's place and the scope's
// difference from it; only "同 期" goes on.
#include <QDialog>

#include "control/sync.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace zib {

class TFormSync : public QDialog {
  Q_OBJECT
 public:
  explicit TFormSync(QWidget* parent = nullptr);
  void FormShow(const SyncTexts& t);
  // Modal; true on "同 期".
  bool Run(const SyncTexts& t);

  QLabel* LabelRA = nullptr;
  QLabel* LabelDC = nullptr;
  QLabel* LabelDiffRA = nullptr;
  QLabel* LabelDiffDC = nullptr;
  QLabel* LabelAz = nullptr;
  QLabel* LabelAlt = nullptr;
  QCheckBox* CheckBoxLearnRA = nullptr;
  QCheckBox* CheckBoxLearnDC = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
};

}  // namespace zib
