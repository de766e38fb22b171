/*
 * Saves pictures as numbered PNG files, without replacing what is in the folder. save() hands
 * encoding and writing to a worker, which leaves its outcome in a shared result that the
 * completion callback then traces and passes on. write_new_file() makes the folder, writes a
 * temporary there, and tries numbered names until one can be taken. accepts_images() only looks at
 * the file system and creates nothing, so a later save can still fail.
 */
#include "platform/system/PhotoLibrary.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files/AtomicFile.hpp"
#include "platform/render/Png.hpp"
#include "platform/time/Scheduler.hpp"
#include "platform/trace/Trace.hpp"

namespace llyfr {

namespace {

// Numbers tried before giving up: a folder holding a million of one book's pictures is broken.
constexpr int MAX_NUMBER = 1000000;

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".". Repeated calls therefore end at "/"
// or ".", which the upward walk in accepts_images() relies on.
std::string parent_of(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string trimmed(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool writable_dir(const std::string& path) {
    struct stat st {};
    // Adding an entry to a directory needs both write and search permission.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

Result<Done> make_folders(const std::string& path) {
    std::string at;
    for (size_t i = 0; i <= path.size(); ++i) {
        // Each prefix that ends at a slash or at the end of the path is made in turn: "/a/b" makes
        // "/a", then "/a/b". An existing entry is accepted even if it is a plain file; opening the
        // folder afterwards catches that.
        if ((i == path.size() || path[i] == '/') && !at.empty() && at != "/") {
            if (::mkdir(at.c_str(), 0755) != 0 && errno != EEXIST)
                return Result<Done>::failure(at + " cannot be made: " + std::strerror(errno));
        }
        if (i < path.size()) at += path[i];
    }
    return Done{};
}

// Gives the written temporary the name `name` unless something has it already (EEXIST then).
int take_name(int dir, const std::string& temp, const std::string& name) {
    // The link fails if the name exists, so testing and taking the name are one step and two
    // savers cannot both get it.
    if (::linkat(dir, temp.c_str(), dir, name.c_str(), 0) == 0) return 0;
    int e = errno;
    // Folders that cannot hold hard links (some network and FAT mounts): a rename that refuses
    // to replace does the same.
    if (e == EPERM || e == EOPNOTSUPP || e == EXDEV || e == EMLINK) {
        if (::renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
        e = errno;
    }
    return e;
}

}  // namespace

PhotoLibrary::PhotoLibrary(Scheduler& scheduler, Trace* trace, std::string folder, std::string prefix)
    : _scheduler(scheduler),
      _trace(trace),
      _folder(folder.empty() ? std::string() : trimmed(std::move(folder))),
      _prefix(prefix.empty() ? std::string("picture") : std::move(prefix)) {}

bool PhotoLibrary::accepts_images() const {
    if (_folder.empty()) return false;
    struct stat st {};
    if (::stat(_folder.c_str(), &st) == 0) return writable_dir(_folder);
    // Missing: the nearest folder above that exists decides.
    for (std::string up = parent_of(_folder);; up = parent_of(up)) {
        if (::stat(up.c_str(), &st) == 0) return writable_dir(up);
        // Only a missing folder sends the walk further up; another error, such as a denied search,
        // means no. Stopping at "/" and "." keeps the loop finite, as each is its own parent.
        if (errno != ENOENT || up == "/" || up == ".") return false;
    }
}

Result<std::string> PhotoLibrary::write_new_file(const std::string& folder, const std::string& prefix,
                                                 const std::vector<uint8_t>& png) {
    using R = Result<std::string>;
    if (folder.empty()) return R::failure("there is no pictures folder");
    if (auto made = make_folders(folder); !made) return R::failure(made.error());
    // The temporary, the final name and the cleanup all go through this descriptor, so they stay
    // in the same directory even if its path is renamed meanwhile.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return R::failure(folder + " cannot be opened as a folder: " + std::strerror(errno));
    // Failures from here on must return through this, or the descriptor leaks.
    auto fail = [&](std::string why) {
        ::close(dir);
        return R::failure(std::move(why));
    };

    const Temporary temp = write_temporary(dir, "." + prefix, png);
    if (!temp.created)
        return fail(folder + "/" + temp.name + " cannot be created: " + std::strerror(temp.error));
    if (temp.error != 0)
        return fail(folder + "/" + temp.name + " cannot be written: " + std::strerror(temp.error));

    std::string name;
    // Starting at EEXIST lets the loop run, and it goes on only while names are taken. With
    // x-1.png and x-3.png present, n = 1 gives EEXIST, n = 2 succeeds, and the picture is x-2.png.
    int e = EEXIST;
    for (int n = 1; n <= MAX_NUMBER && e == EEXIST; ++n) {
        name = prefix + "-" + std::to_string(n) + ".png";
        e = take_name(dir, temp.name, name);
    }
    // After a link the temporary is a second name of the picture; after a rename it is gone.
    ::unlinkat(dir, temp.name.c_str(), 0);
    // The temporary has been removed by now on success and failure alike; e was kept apart, so
    // that removal cannot disturb the reported error.
    if (e != 0) {
        return fail(e == EEXIST ? folder + " holds " + std::to_string(MAX_NUMBER) + " pictures named " +
                                      prefix + "-<n>.png already"
                                : folder + "/" + name + " cannot be made: " + std::strerror(e));
    }
    sync_folder(dir);
    ::close(dir);
    return name;
}

Connection PhotoLibrary::save(std::shared_ptr<const Image> image, SaveDone done) {
    // Shared by the worker, which fills it, and the completion callback, which reads it
    // afterwards.
    auto result = std::make_shared<Result<std::string>>(Result<std::string>::failure("not saved"));
    // Folder and prefix are copied so the worker never touches this object, which may be gone
    // before the writing ends.
    auto work = [result, image = std::move(image), folder = _folder, prefix = _prefix] {
        if (!image || image->empty()) {
            *result = Result<std::string>::failure("the picture is empty");
            return;
        }
        *result = write_new_file(folder, prefix, encode_png(*image));
    };
    // Captures the trace pointer rather than this object, so the trace has to outlive a pending
    // save.
    return _scheduler.run_in_background(std::move(work), [trace = _trace, result, done = std::move(done)] {
        if (trace) {
            if (result->ok())
                trace->emit("photo_saved", {{"file", result->value()}});
            else
                trace->emit("photo_failed", {{"reason", result->error()}});
        }
        if (done) done(*result);
    });
}

}  // namespace llyfr
