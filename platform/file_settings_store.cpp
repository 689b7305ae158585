#include "platform/file_settings_store.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace zib {
namespace fs = std::filesystem;

FileSettingsStore::FileSettingsStore(fs::path file) : file_(std::move(file)) {}

fs::path FileSettingsStore::DefaultPath() {
  fs::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".config";
  } else {
    base = fs::temp_directory_path();
  }
  return base / "zib" / "Zib.reg";
}

namespace {

std::string ErrnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

// A free name beside the store for a damaged copy.
fs::path AsideName(const fs::path& file) {
  fs::path p = file;
  p += ".damaged";
  std::error_code ec;
  for (int n = 1; fs::exists(p, ec) && n < 1000; ++n) {
    p = file;
    p += ".damaged." + std::to_string(n);
  }
  return p;
}

bool WriteAll(int fd, const std::string& data, int& err) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

constexpr const char* kTemporarySuffix = ".tmp-";

// Temporary files of an earlier save that did not get to its rename (the
// program was killed, the power failed): "<store>.tmp-" and six characters.
void RemoveStaleTemporaries(const fs::path& file) {
  const std::string prefix = file.filename().string() + kTemporarySuffix;
  std::error_code ec;
  fs::path dir = file.parent_path();
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
        it->is_regular_file(ec)) {
      std::error_code rm;
      fs::remove(it->path(), rm);
    }
  }
}

}  // namespace

void IgnoreFileSizeSignal() {
  struct sigaction now {};
  if (::sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
  }
}

StoreReadResult FileSettingsStore::Read() {
  StoreReadResult r;
  std::error_code ec;
  if (!fs::exists(file_, ec)) {
    r.status = StoreReadResult::Absent;
    return r;
  }
  std::ifstream in(file_, std::ios::binary);
  if (!in) {
    r.status = StoreReadResult::Failed;
    r.detail = ErrnoText("open", errno);
    return r;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    r.status = StoreReadResult::Failed;
    r.detail = "read error";
    return r;
  }
  std::string why;
  auto key = ParseRegistryFile(ss.str(), &why);
  if (key) {
    r.status = StoreReadResult::Opened;
    r.key = std::move(*key);
    return r;
  }
  // Keep the damaged store for the user to inspect; the program goes on
  // with its defaults and the next save writes a fresh one.
  fs::path aside = AsideName(file_);
  fs::rename(file_, aside, ec);
  r.status = StoreReadResult::Damaged;
  r.detail = ec ? file_.string() : aside.string();
  return r;
}

StoreWriteResult FileSettingsStore::Write(const RegistryKey& key) {
  StoreWriteResult r;
  for (const auto& v : key.Values()) {
    if (v.sjis) continue;  // another program's bytes, written back as they were
    bool text = v.type == static_cast<uint32_t>(RegType::String) || v.type == static_cast<uint32_t>(RegType::ExpandString);
    if ((text && (!FitsShiftJis(v.data) || v.data.find('\0') != std::string::npos)) || !FitsShiftJis(v.name)) {
      r.detail = "'" + v.name + "' has characters without a Shift-JIS form";
      return r;
    }
  }
  const std::string data = FormatRegistryFile(key);
  std::error_code ec;
  fs::path dir = file_.parent_path();
  if (!dir.empty()) {
    fs::create_directories(dir, ec);
    if (ec) {
      r.detail = "create " + dir.string() + ": " + ec.message();
      return r;
    }
  }
  RemoveStaleTemporaries(file_);
  // A file-size limit must make the write fail, not end the program.
  IgnoreFileSizeSignal();
  std::string tmpl = (file_.string() + kTemporarySuffix + "XXXXXX");
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) {
    r.detail = ErrnoText("create temporary file", errno);
    return r;
  }
  int err = 0;
  bool ok = WriteAll(fd, data, err);
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmpl.c_str(), file_.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmpl.c_str());
    r.detail = ErrnoText("write", err);
    return r;
  }
  // Make the rename itself durable.
  if (int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  r.ok = true;
  return r;
}

StoreDeleteResult FileSettingsStore::Delete() {
  std::error_code ec;
  if (!fs::exists(file_, ec)) return StoreDeleteResult::Absent;
  if (!fs::remove(file_, ec) || ec) return StoreDeleteResult::Failed;
  return StoreDeleteResult::Deleted;
}

}  // namespace zib
