// ours
#include "PowerCutDisk.h"
#include "Journal.h"
#include "PowerCutFile.h"

// std
#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

namespace quendle {

namespace {

    // Models a disk as two states, durable and cached, for each file's bytes and each folder's
    // names. Changes reach the cached state at once and are mostly queued as pending steps; a
    // flush or a folder sync copies cached to durable and drops the steps it covers. After a cut,
    // losses lists choices of pending steps, and reboot lays one choice onto the durable state of
    // a copy. sweep drives the round: it counts the calls of a full run, then cuts before each in
    // turn and hands the rebooted disks to a check.
    std::pair<std::string, std::string> split(const std::string& path)
    {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return { ".", path };
        // A file in the root keeps "/" as its folder, not an empty name. "dir/a" gives "dir" and
        // "a", and a bare "a" gives the same pair as "./a".
        return { slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1) };
    }

} // namespace

void PowerCutDisk::put(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const auto [folder, name] = split(path);
    // A path put twice gets a new inode each time. Both states are filled and no step is queued,
    // so a cut cannot lose the file.
    const std::uint64_t inode = nextInode_++;
    inodes_[inode].durable = DiskContent(bytes);
    inodes_[inode].cached = inodes_[inode].durable;
    folders_[folder].durable[name] = inode;
    folders_[folder].cached[name] = inode;
}

std::optional<DiskContent> PowerCutDisk::content(const std::string& path) const
{
    const auto inode = find(path);
    if (!inode)
        return std::nullopt;
    return inodes_.at(*inode).cached;
}

std::vector<std::string> PowerCutDisk::names(const std::string& folder) const
{
    std::vector<std::string> out;
    if (const auto found = folders_.find(folder); found != folders_.end()) {
        for (const auto& [name, inode] : found->second.cached)
            out.push_back(name);
    }
    return out;
}

void PowerCutDisk::cutBefore(int nth)
{
    // Counted from the calls already made: after 5 calls, an nth of 1 sets 6, which the very next
    // take reaches.
    cutAt_ = calls_ + nth;
    cut_ = false;
}

// Operations call this before they change anything, so a call that the cut stops leaves both
// states and the pending steps as they were.
PowerCutDisk::Result PowerCutDisk::take(const std::string& what)
{
    ++calls_;
    // Zero means no cut is armed. Once set, cut_ stays set through later calls, until cutBefore or
    // a reboot clears it.
    if (cutAt_ > 0 && calls_ >= cutAt_)
        cut_ = true;
    if (cut_)
        return FileError::fromErrno(EIO, what);
    return std::nullopt;
}

std::optional<std::uint64_t> PowerCutDisk::find(const std::string& path) const
{
    const auto [folder, name] = split(path);
    const auto found = folders_.find(folder);
    if (found == folders_.end())
        return std::nullopt;
    // Looks among the cached names, so a file created but not yet synced is found and a removed
    // one is not.
    const auto entry = found->second.cached.find(name);
    if (entry == found->second.cached.end())
        return std::nullopt;
    return entry->second;
}

// Grows in step with the pending count instead of trying every subset: 3 steps give 8 choices
// before the torn ones. The indices point into pending_ as it is now, so a Loss must go to reboot
// before the disk changes again.
std::vector<PowerCutDisk::Loss> PowerCutDisk::losses() const
{
    const std::size_t n = pending_.size();
    std::vector<Loss> out;
    const auto range = [](std::size_t from, std::size_t to) {
        std::vector<std::size_t> kept;
        for (std::size_t i = from; i < to; ++i)
            kept.push_back(i);
        return kept;
    };
    // Listed even with nothing pending, so each cut is checked at least once.
    out.push_back({ "nothing pending kept", {}, std::nullopt });
    if (n == 0)
        return out;
    out.push_back({ "everything kept", range(0, n), std::nullopt });
    // With a single step, the choices below would only repeat the two above.
    if (n > 1) {
        std::vector<std::size_t> reversed = range(0, n);
        std::reverse(reversed.begin(), reversed.end());
        // Order matters: laid down backwards, the older of two writes to the same bytes wins, and
        // a rename that comes before its file's link moves nothing.
        out.push_back({ "everything kept, laid down last first", reversed, std::nullopt });
        for (std::size_t i = 0; i < n; ++i) {
            std::vector<std::size_t> kept = range(0, n);
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
            out.push_back({ "all but " + describe(pending_[i]), kept, std::nullopt });
        }
        // Lengths 1 to n - 1, since the empty and the full run are already listed.
        for (std::size_t i = 1; i < n; ++i)
            out.push_back({ "only up to " + describe(pending_[i - 1]), range(0, i), std::nullopt });
    }
    // The last write, cut at its first, middle and last sector boundary.
    for (std::size_t t = n; t-- > 0;) {
        const Step& step = pending_[t];
        if (step.kind != Step::Kind::Write)
            continue;
        const std::int64_t start = step.offset;
        const std::int64_t end = start + static_cast<std::int64_t>(step.bytes->size());
        // The first boundary after the start and the last one before the end, so neither side of a
        // tear is empty. If kSector were 512, a write over [100, 1600) would give 512 and 1536,
        // with 1024 as the middle cut.
        const std::int64_t first = (start / Journal::kSector + 1) * Journal::kSector;
        const std::int64_t last = (end - 1) / Journal::kSector * Journal::kSector;
        // A set, because the three cuts coincide when the write crosses a single boundary. A write
        // that crosses none is not torn.
        std::set<std::int64_t> cuts;
        if (first < end) {
            cuts.insert(first);
            cuts.insert(last);
            cuts.insert((first + (last - first) / 2) / Journal::kSector * Journal::kSector);
        }
        for (const std::int64_t at : cuts) {
            const std::string where = " torn at " + std::to_string(at);
            // Steps queued after the torn write are left out, and reboot lays the torn part on top
            // of all those before it.
            out.push_back({ "up to " + describe(step) + where + ", its head kept", range(0, t),
                Tear { t, start, at } });
            out.push_back({ "up to " + describe(step) + where + ", its tail kept", range(0, t),
                Tear { t, at, end } });
        }
        break;
    }
    return out;
}

std::string PowerCutDisk::describe(const Step& step) const
{
    switch (step.kind) {
    case Step::Kind::Write:
        return "the write of " + std::to_string(step.bytes->size()) + " bytes at "
            + std::to_string(step.offset) + " of file " + std::to_string(step.inode);
    case Step::Kind::Resize:
        return "the resize of file " + std::to_string(step.inode) + " to "
            + std::to_string(step.offset);
    case Step::Kind::Link:
        return "the name " + step.folder + "/" + step.name;
    case Step::Kind::Unlink:
        return "the removal of " + step.folder + "/" + step.name;
    case Step::Kind::Rename:
        return "the rename of " + step.folder + "/" + step.name + " to " + step.to;
    }
    return "?";
}

void PowerCutDisk::layDown(
    const Step& step, std::optional<std::pair<std::int64_t, std::int64_t>> part)
{
    switch (step.kind) {
    case Step::Kind::Write: {
        DiskContent& content = inodes_.at(step.inode).durable;
        // A write carries no size of its own: what lies past the size on the
        // disk (a growth that was lost) is lost with it.
        std::int64_t from = part ? part->first : step.offset;
        // A write of 50 bytes at 80 onto a durable size of 100 lays down only 80 to 100.
        std::int64_t to = std::min(
            part ? part->second : step.offset + static_cast<std::int64_t>(step.bytes->size()),
            content.size());
        // The bounds are positions in the file, so the step's offset is taken off to index its
        // bytes. The test also keeps a write wholly past the size from turning into a negative
        // count.
        if (from < to)
            content.write(from, step.bytes->data() + (from - step.offset),
                static_cast<std::size_t>(to - from));
        break;
    }
    case Step::Kind::Resize:
        inodes_.at(step.inode).durable.resize(step.offset);
        break;
    case Step::Kind::Link:
        folders_[step.folder].durable[step.name] = step.inode;
        break;
    case Step::Kind::Unlink: {
        auto& names = folders_[step.folder].durable;
        // With steps lost or reordered, the name may belong to another file by now, which this
        // removal must not take away.
        if (auto found = names.find(step.name); found != names.end() && found->second == step.inode)
            names.erase(found);
        break;
    }
    case Step::Kind::Rename: {
        // A rename whose file has no name on the disk yet moves nothing.
        auto& names = folders_[step.folder].durable;
        if (auto found = names.find(step.name);
            found != names.end() && found->second == step.inode) {
            // Old name out and new name in as one step, so a reboot never shows half a rename. A
            // file that held the new name loses it here.
            names.erase(found);
            names[step.to] = step.inode;
        }
        break;
    }
    }
}

// Works on a copy, so one cut disk can be rebooted once for each of its losses.
PowerCutDisk PowerCutDisk::reboot(const Loss& loss) const
{
    PowerCutDisk out = *this;
    for (const std::size_t i : loss.kept)
        out.layDown(pending_[i], std::nullopt);
    if (loss.tear)
        out.layDown(pending_[loss.tear->op], std::make_pair(loss.tear->from, loss.tear->to));
    // The steps must go, since they may refer to inodes that are erased below.
    out.pending_.clear();
    std::set<std::uint64_t> named;
    for (auto& [path, folder] : out.folders_) {
        // The cache does not outlive the power: reads after the reboot see only what reached the
        // disk.
        folder.cached = folder.durable;
        for (const auto& [name, inode] : folder.durable)
            named.insert(inode);
    }
    for (auto at = out.inodes_.begin(); at != out.inodes_.end();) {
        // A file whose link was lost has no durable name, so it vanishes although its bytes were
        // flushed.
        if (!named.count(at->first)) {
            at = out.inodes_.erase(at);
            continue;
        }
        at->second.cached = at->second.durable;
        ++at;
    }
    out.calls_ = 0;
    // Disarmed, so that the check can run further operations on the rebooted disk.
    out.cutAt_ = 0;
    out.cut_ = false;
    return out;
}

// `act` has to make the same calls on each copy, because the count from the first run decides
// where the cuts fall. It must also cope with calls that fail.
int PowerCutDisk::sweep(const PowerCutDisk& start, const std::function<void(PowerCutDisk&)>& act,
    const std::function<void(PowerCutDisk&, const std::string&)>& check)
{
    int calls = 0;
    {
        PowerCutDisk whole = start;
        whole.calls_ = 0;
        act(whole);
        calls = whole.calls_;
    }
    int checked = 0;
    // The extra round sets a cut that no call reaches: `act` finishes, and then the power goes
    // with its unflushed steps still at risk. Four calls make five rounds.
    for (int k = 1; k <= calls + 1; ++k) {
        PowerCutDisk disk = start;
        disk.calls_ = 0;
        disk.cutBefore(k);
        act(disk);
        for (const Loss& loss : disk.losses()) {
            PowerCutDisk rebooted = disk.reboot(loss);
            check(rebooted,
                "cut before call " + std::to_string(k) + " of " + std::to_string(calls) + ", "
                    + loss.name);
            ++checked;
        }
    }
    return checked;
}

PowerCutDisk::Result PowerCutDisk::write(
    std::uint64_t inode, std::int64_t offset, const std::uint8_t* data, std::size_t count)
{
    inodes_.at(inode).cached.write(offset, data, count);
    Step step;
    step.kind = Step::Kind::Write;
    step.inode = inode;
    step.offset = offset;
    // The step owns its bytes, as the caller's buffer may be gone by the reboot. They are const
    // and shared, so copying a disk does not duplicate them.
    step.bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + count);
    pending_.push_back(std::move(step));
    return std::nullopt;
}

PowerCutDisk::Result PowerCutDisk::resize(std::uint64_t inode, std::int64_t size)
{
    inodes_.at(inode).cached.resize(size);
    Step step;
    step.kind = Step::Kind::Resize;
    step.inode = inode;
    step.offset = size;
    pending_.push_back(std::move(step));
    return std::nullopt;
}

void PowerCutDisk::flush(std::uint64_t inode)
{
    Inode& file = inodes_.at(inode);
    // The cached content already includes the pending writes and resizes of this file, so those
    // steps are dropped. Steps for its name stay until syncFolder.
    file.durable = file.cached;
    pending_.erase(
        std::remove_if(pending_.begin(), pending_.end(),
            [&](const Step& step) {
                return (step.kind == Step::Kind::Write || step.kind == Step::Kind::Resize)
                    && step.inode == inode;
            }),
        pending_.end());
}

PowerCutDisk::Result PowerCutDisk::open(
    const std::string& path, Mode mode, std::unique_ptr<RomFile>& out)
{
    out.reset();
    if (auto failure = take(path))
        return failure;
    const auto inode = find(path);
    if (!inode)
        return FileError::fromErrno(ENOENT, path);
    // The file is given the inode, not just the path. Removing or renaming only touches names and
    // leaves the inode in place, so an open file still has its content.
    out = std::make_unique<PowerCutFile>(
        *this, *inode, path, mode == Mode::ReadWrite, inodes_.at(*inode).cached.size());
    return std::nullopt;
}

PowerCutDisk::Result PowerCutDisk::resetAttributes(const std::string& path)
{
    if (auto failure = take(path))
        return failure;
    if (!find(path))
        return FileError::fromErrno(ENOENT, path);
    return std::nullopt;
}

bool PowerCutDisk::sameFile(const std::string& a, const std::string& b)
{
    // There is no error to return here, so a cut reads as "not the same".
    if (take(a))
        return false;
    // Equal paths match even when no such file exists. Different ones need a shared inode, as "a"
    // and "./a" have.
    if (a == b)
        return true;
    const auto x = find(a);
    const auto y = find(b);
    return x && y && *x == *y;
}

PowerCutDisk::Result PowerCutDisk::link(const std::string& path, DiskContent bytes)
{
    if (find(path))
        return FileError::fromErrno(EEXIST, path);
    const auto [folder, name] = split(path);
    const std::uint64_t inode = nextInode_++;
    // Flushed: the bytes are on the disk, the name not yet.
    inodes_[inode].durable = bytes;
    inodes_[inode].cached = std::move(bytes);
    // Only the cached folder learns the name. If the Link step is lost, the whole file is lost,
    // never just part of its bytes.
    folders_[folder].cached[name] = inode;
    Step step;
    step.kind = Step::Kind::Link;
    step.inode = inode;
    step.folder = folder;
    step.name = name;
    pending_.push_back(std::move(step));
    return std::nullopt;
}

PowerCutDisk::Result PowerCutDisk::createFile(
    const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (auto failure = take(path))
        return failure;
    return link(path, DiskContent(bytes));
}

PowerCutDisk::Result PowerCutDisk::readFile(
    const std::string& path, std::size_t limit, std::vector<std::uint8_t>& out, bool& found)
{
    out.clear();
    found = false;
    if (auto failure = take(path))
        return failure;
    const auto inode = find(path);
    // A missing file is a success with `found` false, which sets it apart from a failed read.
    if (!inode)
        return std::nullopt;
    found = true;
    const DiskContent& bytes = inodes_.at(*inode).cached;
    // A file of exactly `limit` bytes is accepted. A larger one fails with `found` true and `out`
    // empty.
    if (static_cast<std::uint64_t>(bytes.size()) > limit)
        return FileError::make(FileError::PathFileAccessError, path + " is too large");
    out = bytes.bytes();
    return std::nullopt;
}

PowerCutDisk::Result PowerCutDisk::removeFile(const std::string& path)
{
    if (auto failure = take(path))
        return failure;
    const auto inode = find(path);
    if (!inode)
        return std::nullopt;
    const auto [folder, name] = split(path);
    // Only the cached name goes. The inode and the durable name stay, because the file comes back
    // if the cut loses the removal.
    folders_[folder].cached.erase(name);
    Step step;
    step.kind = Step::Kind::Unlink;
    step.inode = *inode;
    step.folder = folder;
    step.name = name;
    pending_.push_back(std::move(step));
    return std::nullopt;
}

PowerCutDisk::Result PowerCutDisk::move(
    const std::string& from, const std::string& to, bool replace)
{
    const auto inode = find(from);
    if (!inode)
        return FileError::fromErrno(ENOENT, from);
    if (!replace && find(to))
        return FileError::fromErrno(EEXIST, to);
    const auto [folder, name] = split(from);
    const auto [toFolder, toName] = split(to);
    // One folder is all a save uses; a rename across two is not modelled.
    if (toFolder != folder)
        return FileError::fromErrno(EXDEV, to);
    auto& names = folders_[folder].cached;
    // Erased before the new name is set: the other way round, replacing a file by itself would
    // remove it.
    names.erase(name);
    names[toName] = *inode;
    Step step;
    step.kind = Step::Kind::Rename;
    step.inode = *inode;
    step.folder = folder;
    step.name = name;
    step.to = toName;
    pending_.push_back(std::move(step));
    return std::nullopt;
}

PowerCutDisk::Result PowerCutDisk::renameFile(const std::string& from, const std::string& to)
{
    if (auto failure = take(to))
        return failure;
    return move(from, to, false);
}

PowerCutDisk::Result PowerCutDisk::copyFile(RomFile& from, const std::string& to)
{
    if (auto failure = take(to))
        return failure;
    const auto* file = dynamic_cast<PowerCutFile*>(&from);
    // Only a file of this model has an inode to copy from. `from` must have been opened on this
    // disk, as the number is looked up here.
    if (!file)
        return FileError::fromErrno(EBADF, to);
    // Copies what reads see now, unflushed writes included. They are durable in the copy at once
    // but stay pending for the source.
    return link(to, inodes_.at(file->inode()).cached);
}

FileSystem::PathInfo PowerCutDisk::inspect(const std::string& path)
{
    PathInfo info;
    // Does not go through take, so it moves no cut point and still answers after a cut.
    info.kind = find(path) ? PathInfo::Kind::RegularFile : PathInfo::Kind::Missing;
    info.place = path;
    info.resolved = path;
    return info;
}

PowerCutDisk::Result PowerCutDisk::replaceFile(const std::string& from, const std::string& to)
{
    if (auto failure = take(to))
        return failure;
    return move(from, to, true);
}

PowerCutDisk::Result PowerCutDisk::realPath(const std::string& path, std::string& out)
{
    out.clear();
    if (auto failure = take(path))
        return failure;
    if (!find(path))
        return FileError::fromErrno(ENOENT, path);
    out = path;
    return std::nullopt;
}

PowerCutDisk::Result PowerCutDisk::syncFolder(const std::string& path)
{
    if (auto failure = take(path))
        return failure;
    // Takes the path of an entry and syncs the folder that holds it: "dir/a" syncs "dir".
    const std::string folder = split(path).first;
    Folder& names = folders_[folder];
    names.durable = names.cached;
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                       [&](const Step& step) {
                           // Only steps on names are settled. Unflushed bytes stay pending, so a
                           // file can come back under its new name with old content.
                           return step.kind != Step::Kind::Write && step.kind != Step::Kind::Resize
                               && step.folder == folder;
                       }),
        pending_.end());
    return std::nullopt;
}

} // namespace quendle
