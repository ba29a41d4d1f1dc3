/*
 * Keeps a whole file system in one map from normalized path to node, and raises the errors a disk
 * would. Lookups go through Resolve, which walks a path name by name, follows links and returns
 * either a node or an error number; the reading, writing and status methods then decide what each
 * outcome means. New content gathers in an output object and reaches the map only at its Commit,
 * so until then readers see the old file. Failures a test asks for are found by the path exactly
 * as the caller spelled it, not by the normalized key.
 */
#include "files/memory_file_system.h"

#include <cerrno>
#include <deque>

#include "files/file_access.h"
#include "support/errors.h"

namespace quarlin::testing {

namespace {

constexpr int kMostLinks = 40;  // as many links as the system follows in one path

// Empty names vanish, so doubled and trailing slashes do not count: "/a//b/" gives "a" and "b".
// The leading slash is lost as well, so callers look at path[0] themselves to tell absolute from
// relative.
std::deque<std::string> Components(std::string_view path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// The path with "." and empty names gone and ".." taken back: "/" and "" are the roots of
// absolute and relative paths.
std::string Normal(std::string_view path) {
  std::vector<std::string> kept;
  for (std::string& part : Components(path)) {
    if (part == ".") continue;
    // At the top there is nothing to take back, and the ".." is dropped: "/../a" becomes "/a".
    // This works on the text alone; Resolve takes ".." after following links, so the two can
    // differ where a link comes before it.
    if (part == ".." && !kept.empty()) {
      kept.pop_back();
      continue;
    }
    if (part != "..") kept.push_back(std::move(part));
  }
  std::string normal = !path.empty() && path[0] == '/' ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) normal += (i > 0 ? "/" : "") + kept[i];
  return normal;
}

// Neither root takes a separator: "/" and "p" give "/p", "" and "p" give "p". Keys built here must
// match those Normal builds, or lookups would miss.
std::string Child(const std::string& folder, const std::string& name) {
  return folder.empty() || folder == "/" ? folder + name : folder + "/" + name;
}

// "/p/x" gives "/p", "/p" gives "/", and "p" gives "". Each root is its own parent, so loops that
// climb must stop at a root that is in the map.
std::string Parent(const std::string& normal) {
  const std::size_t slash = normal.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : normal.substr(0, slash);
}

std::string Bytes(std::size_t size) { return std::to_string(size) + (size == 1 ? " byte" : " bytes"); }

}  // namespace

bool MemoryTemporaryText::Replace(std::string_view text, std::string* why) {
  // A failed Replace leaves the earlier content and the count as they were; `why` may be null.
  if (failing) {
    if (why != nullptr) *why = *failing;
    return false;
  }
  content.assign(text);
  ++replaced;
  return true;
}

std::string MemoryTemporaryText::Read() const {
  if (readFailing) throw EReadError("a temporary text in memory", *readFailing);
  return content;
}

// The new version of a file, held apart until Commit puts it in the file's place.
class MemoryFileSystem::Output final : public OutputFile {
 public:
  Output(MemoryFileSystem& files, std::string path, std::string target)
      : files_(files), path_(std::move(path)), target_(std::move(target)) {}

  // The limit counts all bytes so far together with this piece: with `after` 10 and 8 bytes held,
  // a piece of 3 makes 11 and is refused whole. With `after` 0 the first piece that is not empty
  // fails.
  void Write(std::string_view data) override {
    if (const Failure* failure = files_.FailureOf(path_, Step::Write);
        failure != nullptr && content_.size() + data.size() > failure->after)
      throw EWriteError(path_, failure->reason);
    content_.append(data);
  }
  void Finish() override {}
  void Commit() override {
    if (const Failure* failure = files_.FailureOf(path_, Step::Commit)) throw EFCreateError(path_, failure->reason);
    // What lies at the name now is looked at again, as the disk does.
    const Found now = files_.Resolve(target_, false);
    if (now.node != nullptr && now.node->kind == Kind::Folder) throw EFCreateError(path_, "it is a folder");
    if (now.node != nullptr && now.node->kind != Kind::File) throw EFCreateError(path_, "it is not a regular file");
    // A missing file in an existing folder has its path set and goes on. An empty path here means
    // the way to it is gone, such as a folder removed since Replace.
    if (now.path.empty()) throw EFCreateError(path_, SystemErrorText(now.error));
    Node node;
    node.content = std::move(content_);
    if (now.node != nullptr) node.readOnly = now.node->readOnly;  // the new version keeps the old one's permissions
    // Add gives the node a new inode, so the file's identity changes with each commit, even where
    // the name stays. The content was moved out above, so an output is committed once.
    files_.Add(target_, std::move(node));
  }

 private:
  MemoryFileSystem& files_;
  std::string path_;    // as given, for messages
  std::string target_;  // the file replaced, links resolved
  std::string content_;
};

MemoryFileSystem::MemoryFileSystem() {
  // Both roots must be in the map: Resolve starts at one of them with at(), and the climb in Add
  // ends there.
  nodes_["/"] = Node{Kind::Folder, {}, false, nextInode_++};
  nodes_[""] = Node{Kind::Folder, {}, false, nextInode_++};
}

std::string MemoryFileSystem::Add(const std::string& path, Node node) {
  const std::string normal = Normal(path);
  // Climbs until it meets an entry already held: for "/a/b/c" in an empty system it makes "/a/b",
  // then "/a", and stops at "/". Thus every entry added has its parents in the map, which Resolve
  // relies on for "..".
  for (std::string folder = Parent(normal); !nodes_.contains(folder); folder = Parent(folder))
    nodes_[folder] = Node{Kind::Folder, {}, false, nextInode_++};
  // Overrides whatever inode the caller put in the node, which is why the Add methods pass 0.
  node.inode = nextInode_++;
  nodes_[normal] = std::move(node);
  return path;
}

std::string MemoryFileSystem::AddFile(const std::string& path, std::string_view content, bool readOnly) {
  return Add(path, Node{Kind::File, std::string(content), readOnly, 0});
}

std::string MemoryFileSystem::AddFolder(const std::string& path) { return Add(path, Node{Kind::Folder, {}, false, 0}); }

// The target is kept as text and not checked, so it may lead nowhere. A relative one is read from
// the link's own folder when Resolve meets it.
std::string MemoryFileSystem::AddLink(const std::string& path, const std::string& target) {
  return Add(path, Node{Kind::Link, target, false, 0});
}

std::string MemoryFileSystem::AddSpecial(const std::string& path, std::string_view content) {
  return Add(path, Node{Kind::Special, std::string(content), false, 0});
}

void MemoryFileSystem::Remove(const std::string& path) {
  const std::string normal = Normal(path);
  std::erase_if(nodes_, [&](const auto& entry) {
    const std::string& key = entry.first;
    // Asking for a slash after the prefix takes the folder's contents but spares its neighbours:
    // removing "/p/a" takes "/p/a/x" and leaves "/p/ab". Links are not followed, so removing a
    // link leaves its target.
    return key == normal || (key.starts_with(normal) && key.size() > normal.size() && key[normal.size()] == '/');
  });
}

std::optional<std::string> MemoryFileSystem::Content(const std::string& path) const {
  const Found found = Resolve(path, true);
  if (found.node == nullptr || found.node->kind != Kind::File) return std::nullopt;
  return found.node->content;
}

std::vector<std::string> MemoryFileSystem::Paths() const {
  std::vector<std::string> paths;
  for (const auto& [path, node] : nodes_)
    if (path != "/" && !path.empty()) paths.push_back(path);
  return paths;
}

// Requests add up, and FailureOf returns the first one for a step, so a second request for the
// same path and step has no effect until Heal.
void MemoryFileSystem::Fail(const std::string& path, Step step, std::string reason, std::size_t after) {
  failures_[path].push_back({step, std::move(reason), after});
}

const MemoryFileSystem::Failure* MemoryFileSystem::FailureOf(const std::string& path, Step step) const {
  const auto found = failures_.find(path);
  if (found == failures_.end()) return nullptr;
  for (const Failure& failure : found->second)
    if (failure.step == step) return &failure;
  return nullptr;
}

MemoryFileSystem::Found MemoryFileSystem::Resolve(const std::string& path, bool followLast) const {
  std::deque<std::string> todo = Components(path);
  std::string current = !path.empty() && path[0] == '/' ? "/" : "";
  int links = 0;
  while (!todo.empty()) {
    const std::string name = std::move(todo.front());
    todo.pop_front();
    if (name == ".") continue;
    if (nodes_.at(current).kind != Kind::Folder) return {{}, nullptr, ENOTDIR};
    if (name == "..") {
      current = Parent(current);
      continue;
    }
    const std::string next = Child(current, name);
    const auto entry = nodes_.find(next);
    // Only a missing last name gets a path, which lets Replace create it: with "/p" held, "/p/new"
    // returns that path, while "/p/no/new" returns none.
    if (entry == nodes_.end()) return {todo.empty() ? next : std::string(), nullptr, ENOENT};
    // Links in the middle of a path are followed whatever `followLast` says, because names still
    // wait behind them.
    if (entry->second.kind == Kind::Link && (followLast || !todo.empty())) {
      if (++links > kMostLinks) return {{}, nullptr, ELOOP};
      const std::string& target = entry->second.content;
      std::deque<std::string> parts = Components(target);
      // The target's names go ahead of the rest, and `current` is still the link's folder. With
      // "/p/l" linking to "../q", the path "/p/l/x" leaves "..", "q", "x" to walk from "/p" and
      // ends at "/q/x".
      todo.insert(todo.begin(), parts.begin(), parts.end());
      if (!target.empty() && target[0] == '/') current = "/";
      continue;
    }
    current = next;
  }
  return {current, &nodes_.at(current), 0};
}

FileStatus MemoryFileSystem::Status(const std::string& path) const {
  FileStatus status;
  const Found found = Resolve(path, true);
  if (found.node == nullptr) {
    // Missing when the name itself is not there; a link that leads nowhere is Broken.
    if (found.error == ENOENT && Resolve(path, false).node == nullptr) return status;
    status.kind = FileKind::Broken;
    status.error = found.error;
    return status;
  }
  const Kind kind = found.node->kind;
  // Links were followed, so the last case can only be a special file.
  status.kind = kind == Kind::File ? FileKind::Regular : kind == Kind::Folder ? FileKind::Folder : FileKind::Special;
  status.size = kind == Kind::Folder ? 0 : found.node->content.size();
  // One device for everything, so the inode alone tells files apart, and two paths that lead to
  // one node report the same pair.
  status.device = 1;
  status.inode = found.node->inode;
  return status;
}

// An asked-for Open failure comes before the lookup and so strikes even a path that is not there;
// a Read failure shows only once the entry has passed the other checks. The reference points into
// the map and lasts until that entry is replaced or removed.
const MemoryFileSystem::Node& MemoryFileSystem::Readable(const std::string& path, PathFrom from) const {
  if (const Failure* failure = FailureOf(path, Step::Open)) throw EFOpenError(path, failure->reason);
  const Found found = Resolve(path, true);
  if (found.node == nullptr) throw EFOpenError(path, SystemErrorText(found.error));
  if (found.node->kind == Kind::Folder) throw EFOpenError(path, "it is a folder");
  if (found.node->kind == Kind::Special && from == PathFrom::Run) throw EFOpenError(path, "it is not a regular file");
  if (const Failure* failure = FailureOf(path, Step::Read)) throw EReadError(path, failure->reason);
  return *found.node;
}

std::string MemoryFileSystem::ReadFile(const std::string& path, std::size_t limit, PathFrom from) const {
  const Node& node = Readable(path, from);
  // The limit itself is allowed: 4 bytes pass a limit of 4, and 5 do not.
  if (node.content.size() > limit) throw ETooLargeError("The file " + path + " is larger than " + Bytes(limit));
  return node.content;
}

// Content shorter than `size` comes back whole. Special files are refused, as this reads with
// PathFrom::Run.
std::string MemoryFileSystem::ReadHead(const std::string& path, std::size_t size) const {
  return Readable(path, PathFrom::Run).content.substr(0, size);
}

std::vector<FolderEntry> MemoryFileSystem::ListFolder(const std::string& path) const {
  if (const Failure* failure = FailureOf(path, Step::Open)) throw EFOpenError(path, failure->reason);
  const Found found = Resolve(path, true);
  if (found.node == nullptr) throw EFOpenError(path, SystemErrorText(found.error));
  if (found.node->kind != Kind::Folder) throw EFOpenError(path, SystemErrorText(ENOTDIR));
  std::vector<FolderEntry> entries;
  for (const auto& [key, node] : nodes_) {
    // The roots are skipped because Parent gives a root for itself, which would list "/" inside
    // "/". Only direct children match, and comparing with the resolved path lets a folder be
    // listed through a link.
    if (key == found.path || key == "/" || key.empty() || Parent(key) != found.path) continue;
    // Entries are described unfollowed: a link to a folder is marked as a link, not as a folder.
    entries.push_back({FileNamePart(key), node.kind == Kind::Folder, node.kind == Kind::Link, node.kind == Kind::Special});
  }
  return entries;
}

// The second argument has no effect in memory. Folders above the file must exist already, unlike
// with AddFile.
std::unique_ptr<OutputFile> MemoryFileSystem::Replace(const std::string& path, bool) {
  if (path.empty()) throw EFCreateError(path, "no file name");
  if (const Failure* failure = FailureOf(path, Step::Create)) throw EFCreateError(path, failure->reason);
  Found found = Resolve(path, false);
  if (found.node != nullptr && found.node->kind == Kind::Link) {
    // The link stays; the file it names gets the new content.
    found = Resolve(path, true);
    if (found.node == nullptr)
      throw EFCreateError(path, found.error == ENOENT ? "it is a symbolic link to a file that does not exist"
                                                      : SystemErrorText(found.error));
  }
  if (found.path.empty()) throw EFCreateError(path, SystemErrorText(found.error));
  if (found.node != nullptr) {
    if (found.node->kind == Kind::Folder) throw EFCreateError(path, "it is a folder");
    if (found.node->kind != Kind::File) throw EFCreateError(path, "it is not a regular file");
    if (found.node->readOnly) throw EFCreateError(path, "the file is write-protected");
  }
  return std::make_unique<Output>(*this, path, found.path);
}

void MemoryFileSystem::MakeFolders(const std::string& path) {
  if (const Failure* failure = FailureOf(path, Step::Create))
    throw QuarlinError("Cannot create the folder " + path + ": " + failure->reason);
  const Found found = Resolve(path, true);
  if (found.node != nullptr && found.node->kind == Kind::Folder) return;
  // Only ENOENT goes on to create something; a file already at the path gives the text of EEXIST.
  if (found.node != nullptr || found.error != ENOENT)
    throw QuarlinError("Cannot create the folder " + path + ": " + SystemErrorText(found.node != nullptr ? EEXIST : found.error));
  // The folders above it that are missing too.
  const std::string normal = Normal(path);
  // Goes through MakeFolders rather than leaving the parents to Add, so that a Create failure
  // asked for on a missing parent is raised, and raised before anything below it is made.
  if (const std::string parent = Parent(normal); !nodes_.contains(parent)) MakeFolders(parent);
  AddFolder(normal);
}

// What a device or FIFO is given; it keeps the last piece, as a reader of it would have had it.
class MemoryFileSystem::SpecialOutput final : public OutputFile {
 public:
  SpecialOutput(MemoryFileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
  void Write(std::string_view data) override { written_.append(data); }
  void Finish() override {}
  // The path is the resolved one, so a write through a link changes the special file and leaves
  // the link in place.
  void Commit() override { files_.AddSpecial(path_, written_); }

 private:
  MemoryFileSystem& files_;
  std::string path_;
  std::string written_;
};

std::unique_ptr<OutputFile> MemoryFileSystem::WriteNamed(const std::string& path) {
  const Found found = Resolve(path, true);
  if (found.node != nullptr && found.node->kind == Kind::Special) return std::make_unique<SpecialOutput>(*this, found.path);
  // Regular files, missing names and errors on the way all go to Replace, which raises the message
  // that fits.
  return Replace(path);
}

std::unique_ptr<TemporaryText> MemoryFileSystem::MakeTemporaryText() {
  auto text = std::make_unique<MemoryTemporaryText>();
  // The reason is copied now, so later changes do not reach texts already made. Heal does not
  // clear it.
  text->failing = temporaryFailure_;
  return text;
}

}  // namespace quarlin::testing
