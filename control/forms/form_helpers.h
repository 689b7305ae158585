#pragma once
// Small helpers shared by the telescope dialogs.
#include <QString>
#include <string>

namespace zib::forms {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline QString Q(const char* s) { return QString::fromUtf8(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

}  // namespace zib::forms
