#pragma once
// The settings store as a file: REGEDIT4 text, Shift-JIS, CR LF. Writes go to
// a temporary file in the same folder that is flushed to disk and then
// renamed over the store, so a crash or a full disk never leaves a
// half-written store behind.
#include <filesystem>

#include "platform/settings_store.h"

namespace zib {

class FileSettingsStore final : public ISettingsStore {
 public:
  explicit FileSettingsStore(std::filesystem::path file);

  // "Zib.reg" in the user's configuration folder ($XDG_CONFIG_HOME/zib, or
  // ~/.config/zib).
  static std::filesystem::path DefaultPath();

  StoreReadResult Read() override;
  StoreWriteResult Write(const RegistryKey& key) override;
  StoreDeleteResult Delete() override;
  std::string Location() const override { return file_.string(); }

 private:
  std::filesystem::path file_;
};

// Writing past the file-size limit (RLIMIT_FSIZE) raises SIGXFSZ, whose
// default action ends the program; ignored, the write fails with EFBIG
// instead. Leaves a handler the program installed alone.
void IgnoreFileSizeSignal();

}  // namespace zib
