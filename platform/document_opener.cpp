#include "platform/document_opener.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace zib {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

std::vector<char*> Argv(const std::vector<std::string>& args) {
  std::vector<char*> v;
  for (const std::string& a : args) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

// Splits a list of folders separated by ':' (empty entries dropped).
void AddFolders(std::vector<std::filesystem::path>& out, const std::string& list) {
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = list.find(':', start);
    const std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!item.empty()) out.emplace_back(item);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

}  // namespace

GlobMatch MimeTypeFromGlobs2(std::string_view globs2, std::string_view fileName) {
  GlobMatch best;
  const std::string lowerName = Lower(fileName);
  const std::string name(fileName);
  std::istringstream in{std::string(globs2)};
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t c1 = line.find(':');
    if (c1 == std::string::npos) continue;
    const std::size_t c2 = line.find(':', c1 + 1);
    if (c2 == std::string::npos) continue;
    const std::size_t c3 = line.find(':', c2 + 1);
    const std::string type = line.substr(c1 + 1, c2 - c1 - 1);
    const std::string pattern = line.substr(c2 + 1, c3 == std::string::npos ? std::string::npos : c3 - c2 - 1);
    const std::string flags = c3 == std::string::npos ? "" : line.substr(c3 + 1);
    int weight = 0;
    try {
      weight = std::stoi(line.substr(0, c1));
    } catch (...) {
      continue;
    }
    if (type.empty() || pattern.empty()) continue;
    const bool caseSensitive = flags.find("cs") != std::string::npos;
    const bool match = caseSensitive ? fnmatch(pattern.c_str(), name.c_str(), 0) == 0
                                     : fnmatch(Lower(pattern).c_str(), lowerName.c_str(), 0) == 0;
    if (!match) continue;
    if (weight > best.weight || (weight == best.weight && pattern.size() > best.patternLength)) {
      best.type = type;
      best.weight = weight;
      best.patternLength = pattern.size();
    }
  }
  return best;
}

std::vector<std::filesystem::path> DefaultXdgDataDirs() {
  std::vector<std::filesystem::path> dirs;
  const char* home = std::getenv("XDG_DATA_HOME");
  if (home && *home) {
    dirs.emplace_back(home);
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    dirs.push_back(std::filesystem::path(h) / ".local" / "share");
  }
  const char* data = std::getenv("XDG_DATA_DIRS");
  AddFolders(dirs, data && *data ? data : "/usr/local/share:/usr/share");
  return dirs;
}

// Starts argv with its input and error output on /dev/null and its output
// on stdoutFd (/dev/null when -1); false when it could not be started.
bool Spawn(const std::vector<std::string>& argv, int stdoutFd, pid_t& pid) {
  if (argv.empty()) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args = Argv(argv);
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0;
}

bool RunAndRead(const std::vector<std::string>& argv, std::string& out) {
  out.clear();
  if (argv.empty()) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  pid_t pid = 0;
  const bool started = Spawn(argv, fds[1], pid);
  close(fds[1]);
  if (!started) {
    close(fds[0]);
    return false;
  }
  char buf[512];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Launch(const std::vector<std::string>& argv) {
  pid_t pid = 0;
  if (!Spawn(argv, -1, pid)) return false;
  // Nobody waits for the application; its exit is collected here.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

XdgDocumentOpener::XdgDocumentOpener() : XdgDocumentOpener(DefaultXdgDataDirs(), Programs{}) {}

XdgDocumentOpener::XdgDocumentOpener(std::vector<std::filesystem::path> dataDirs, Programs programs)
    : dataDirs_(std::move(dataDirs)), programs_(std::move(programs)) {}

std::string XdgDocumentOpener::MimeType(const std::filesystem::path& document) {
  GlobMatch best;
  const std::string name = document.filename().string();
  for (const auto& dir : dataDirs_) {
    std::ifstream f(dir / "mime" / "globs2", std::ios::binary);
    if (!f) continue;
    std::ostringstream text;
    text << f.rdbuf();
    const GlobMatch m = MimeTypeFromGlobs2(text.str(), name);
    // The folders come most important first: a later one wins only with a
    // higher weight.
    if (m.weight > best.weight) best = m;
  }
  return best.type;
}

bool XdgDocumentOpener::HasApplication(const std::filesystem::path& document) {
  const std::string type = MimeType(document);
  if (type.empty() || !programs_.read) return false;
  std::string out;
  if (!programs_.read({"xdg-mime", "query", "default", type}, out)) return false;
  return !Trim(out).empty();
}

bool XdgDocumentOpener::Open(const std::filesystem::path& document) {
  return programs_.launch && programs_.launch({"xdg-open", document.string()});
}

}  // namespace zib
