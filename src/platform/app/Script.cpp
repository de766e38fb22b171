/*
 * Turns script text into a list of checked commands, or into the first error met. `load` reads a
 * file into memory under a size cap and hands it to `parse`, which goes line by line: split into
 * words, check the arguments, append one command. Lines count from 1, which leaves 0 for failures
 * of the file as a whole. No command is carried out here.
 */
#include "platform/app/Script.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>

namespace llyfr {

namespace {

// Closes the descriptor on every way out of `load`, early failures included. Copying is deleted
// because two owners would close the same number twice. A negative value, from a failed open, is
// held but not closed.
struct OwnedFd {
    explicit OwnedFd(int f) : fd(f) {}
    int fd;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() {
        if (fd >= 0) ::close(fd);
    }
};

bool is_space(char c) { return c == ' ' || c == '\t'; }

// A '#' starts a comment only at the beginning of a word: "wait 1 # x" gives "wait" and "1", while
// "a#b" stays one word. No word in the result is empty, which `parse` relies on when it looks at
// first characters.
std::vector<std::string> tokens(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_space(s[i])) ++i;
        if (i >= s.size() || s[i] == '#') break;
        size_t j = i;
        while (j < s.size() && !is_space(s[j])) ++j;
        out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Compared exactly, case included: "Space" is known, "space" is not. The error text in `parse`
// lists these names again by hand.
const std::set<std::string, std::less<>>& key_names() {
    static const std::set<std::string, std::less<>> names = {
        "Left",      "Right",  "Up",   "Down", "Space", "Return", "Escape",
        "BackSpace", "Delete", "Home", "End",  "Tab",   "F5",     "F11"};
    return names;
}

// Checks the arguments of one line. Each helper returns false after setting `error`, so a chain of
// && stops at the first problem and keeps its message. `count` has to come first in the chain,
// since `number` and `seconds` index `args` without a bounds check.
struct LineParser {
    int line;
    std::vector<std::string> args;  // after the command
    std::string error;

    // The whole word must be a finite number: "5px" and "nan" fail, and so does "+5", because
    // from_chars takes no plus sign. A minus sign is fine, so points may have negative
    // coordinates.
    bool number(size_t i, double& out) {
        const std::string& s = args[i];
        auto r = std::from_chars(s.data(), s.data() + s.size(), out);
        if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(out)) {
            error = "\"" + s + "\" is not a number";
            return false;
        }
        return true;
    }
    bool seconds(size_t i, double& out) {
        if (!number(i, out)) return false;
        if (out < 0 || out > Script::MAX_SECONDS) {
            error = "seconds must be between 0 and " + std::to_string(static_cast<int>(Script::MAX_SECONDS)) +
                    ", not " + args[i];
            return false;
        }
        return true;
    }
    bool count(size_t n, const char* form) {
        if (args.size() == n) return true;
        error = std::string(args.size() < n ? "too few" : "too many") + " arguments: the form is \"" + form +
                "\"";
        return false;
    }
};

}  // namespace

Result<Script, Script::Error> Script::parse(std::string_view text) {
    Script script;
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first command's
    // name.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int line_no = 0;
    size_t pos = 0;
    // With `<=`, empty text and text ending in a newline get one more pass over an empty last
    // line, which leaves the loop below. Text with no commands is thus a valid, empty script.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos) {
            return Result<Script, Error>::failure({line_no, "a NUL byte in the line"});
        }
        size_t start = 0;
        while (start < line.size() && is_space(line[start])) ++start;
        line.remove_prefix(start);
        if (line.empty() || line[0] == '#') {
            if (end == text.size()) break;
            continue;
        }

        // The line now starts with neither a blank nor '#', so there is at least one word and
        // words[0] exists.
        auto words = tokens(line);
        ScriptCommand c;
        c.line = line_no;
        const std::string& name = words[0];
        LineParser p{line_no, {words.begin() + 1, words.end()}, {}};
        bool ok = true;
        if (name == "wait") {
            c.kind = ScriptCommand::Wait;
            ok = p.count(1, "wait SECONDS") && p.seconds(0, c.seconds);
        } else if (name == "tap" || name == "press" || name == "move" || name == "release") {
            c.kind = name == "tap"     ? ScriptCommand::Tap
                     : name == "press" ? ScriptCommand::Press
                     : name == "move"  ? ScriptCommand::Move
                                       : ScriptCommand::Release;
            std::string form = name + " X Y";
            ok = p.count(2, form.c_str()) && p.number(0, c.from.x) && p.number(1, c.from.y);
        } else if (name == "drag") {
            c.kind = ScriptCommand::Drag;
            ok = p.count(5, "drag X1 Y1 X2 Y2 SECONDS") && p.number(0, c.from.x) && p.number(1, c.from.y) &&
                 p.number(2, c.to.x) && p.number(3, c.to.y) && p.seconds(4, c.seconds);
        } else if (name == "key") {
            c.kind = ScriptCommand::Key;
            ok = p.count(1, "key NAME");
            if (ok) {
                std::string k = p.args[0];
                // A single capital is folded, so "key A" and "key a" both give "a". Longer names
                // keep their case.
                if (k.size() == 1 && k[0] >= 'A' && k[0] <= 'Z') k[0] = static_cast<char>(k[0] - 'A' + 'a');
                bool single = k.size() == 1 && ((k[0] >= 'a' && k[0] <= 'z') || (k[0] >= '0' && k[0] <= '9'));
                if (!single && !key_names().count(k)) {
                    p.error =
                        "unknown key \"" + p.args[0] +
                        "\" (a letter, a digit, or one of Left Right Up Down Space Return Escape BackSpace "
                        "Delete Home End Tab F5 F11)";
                    ok = false;
                }
                c.text = k;
            }
        } else if (name == "type") {
            c.kind = ScriptCommand::Type;
            // Everything after the command and its blank is the text, '#' included.
            std::string_view rest = line.substr(4);
            while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
            // Blanks before the text are gone by now, but those at its end stay and are typed.
            if (rest.empty()) {
                p.error = "type needs the text to type";
                ok = false;
            }
            c.text = std::string(rest);
        } else if (name == "shot") {
            c.kind = ScriptCommand::Shot;
            ok = p.count(1, "shot NAME");
            if (ok) {
                const std::string& n = p.args[0];
                // With no '/' allowed and no '.' in front, the name can be neither a path nor
                // "..". The limit of 100 is checked before ".png" is added.
                bool safe = n.size() <= 100 && n[0] != '.';
                for (char ch : n)
                    safe = safe && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                                    (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '.');
                if (!safe) {
                    p.error =
                        "a shot name is letters, digits, '_', '-' and '.', not starting with '.', at most "
                        "100 "
                        "characters: \"" +
                        n + "\"";
                    ok = false;
                }
                // "page" becomes "page.png" and "page.png" stays as it is. The comparison is
                // exact, so "page.PNG" becomes "page.PNG.png".
                c.text = n.size() > 4 && n.substr(n.size() - 4) == ".png" ? n : n + ".png";
            }
        } else if (name == "quit") {
            c.kind = ScriptCommand::Quit;
            ok = p.count(0, "quit");
        } else {
            p.error = "unknown command \"" + name + "\"";
            ok = false;
        }
        if (!ok) {
            return Result<Script, Error>::failure({line_no, p.error});
        }
        // Typed text keeps the line as written, since its blanks and '#' count. Other commands are
        // put together again from their words: "wait   1 # x" becomes "wait 1".
        if (c.kind == ScriptCommand::Type) {
            c.source = std::string(line);
        } else {
            c.source = name;
            for (auto& a : p.args) c.source += " " + a;
        }
        script._commands.push_back(std::move(c));
        if (end == text.size()) break;
    }
    return script;
}

Result<Script, Script::Error> Script::load(const std::string& path) {
    // Opened without blocking and checked on the descriptor itself: a named pipe would wait
    // for a writer for ever, and a folder reads as an empty script that runs nothing.
    OwnedFd fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (fd.fd < 0) {
        return Result<Script, Error>::failure(
            {0, "cannot open the script: " + std::string(std::strerror(errno))});
    }
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return Result<Script, Error>::failure({0, "cannot open the script: not a regular file"});
    }
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.fd, buf, sizeof buf);
        // A signal that arrives before any data is read is no failure; the read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            return Result<Script, Error>::failure(
                {0, "cannot read the script: " + std::string(std::strerror(errno))});
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        // Counted from the bytes really read, so a file that grows meanwhile is stopped too.
        // Exactly 4194304 bytes still pass, and `text` overshoots the cap by one buffer at most.
        if (text.size() > MAX_BYTES) {
            return Result<Script, Error>::failure(
                {0, "the script is larger than " + std::to_string(MAX_BYTES >> 20) + " MB"});
        }
    }
    return parse(text);
}

int Script::first_shot_line() const {
    for (auto& c : _commands)
        if (c.kind == ScriptCommand::Shot) return c.line;
    return 0;
}

}  // namespace llyfr
