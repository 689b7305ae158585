#pragma once
// Opening a document with the application the desktop has for its type, and
// asking whether there is one: how the program drives the camera control
// program through its batch documents. Behind an interface, so that tests
// use a fake; the freedesktop implementation reads the shared MIME database
// for the type, asks xdg-mime for the application and opens with xdg-open.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zib {

class IDocumentOpener {
 public:
  virtual ~IDocumentOpener() = default;
  // An application is registered for documents of this one's type (known
  // from its name; the document itself need not exist).
  virtual bool HasApplication(const std::filesystem::path& document) = 0;
  // Opens the document with that application and returns at once, without
  // waiting for it; false when the opening could not be started.
  virtual bool Open(const std::filesystem::path& document) = 0;
};

// The MIME type that a "globs2" file of the shared MIME database gives a
// file name: lines "weight:type:pattern[:flags]", patterns matched without
// regard to case unless the flags hold "cs"; the highest weight wins, then
// the longest pattern. Empty when no pattern matches.
struct GlobMatch {
  std::string type;
  int weight = -1;
  std::size_t patternLength = 0;
};
GlobMatch MimeTypeFromGlobs2(std::string_view globs2, std::string_view fileName);

// The XDG data folders, most important first: $XDG_DATA_HOME (or
// ~/.local/share), then $XDG_DATA_DIRS (or /usr/local/share:/usr/share).
std::vector<std::filesystem::path> DefaultXdgDataDirs();

// Runs a program found on PATH and collects its standard output; false when
// it could not be started or did not end with status 0.
bool RunAndRead(const std::vector<std::string>& argv, std::string& out);
// Starts a program found on PATH and returns at once (the child is reaped in
// the background); false when it could not be started.
bool Launch(const std::vector<std::string>& argv);

class XdgDocumentOpener final : public IDocumentOpener {
 public:
  // How the outside programs are run (replaceable for tests).
  struct Programs {
    std::function<bool(const std::vector<std::string>& argv, std::string& out)> read = RunAndRead;
    std::function<bool(const std::vector<std::string>& argv)> launch = Launch;
  };
  XdgDocumentOpener();
  XdgDocumentOpener(std::vector<std::filesystem::path> dataDirs, Programs programs);

  // The type the database's globs give the document's name; empty when the
  // name's type is not declared (a type guessed from the content, such as
  // plain text, would make any editor count as the camera program).
  std::string MimeType(const std::filesystem::path& document);
  bool HasApplication(const std::filesystem::path& document) override;
  bool Open(const std::filesystem::path& document) override;

 private:
  std::vector<std::filesystem::path> dataDirs_;
  Programs programs_;
};

}  // namespace zib
