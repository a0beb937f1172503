// Content files: path checks, size limit, JSON with line and column on syntax errors.
#include "platform/scene/asset_database.h"

#include "platform/core/files.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Deeper documents than this are refused before parsing: nothing in a scene nests that far, and
// printing such a value in a message would recurse as deep.
constexpr int kMaxJsonDepth = 128;

void LineColumn(std::string_view text, size_t byte, size_t& line, size_t& column) {
    line = 1;
    column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// The first place where brackets nest deeper than the limit, or npos.
size_t TooDeep(std::string_view text) {
    // Brackets inside strings must not count, so the scan tracks quotes and skips the character
    // after a backslash; otherwise \" would seem to end the string. 128 open brackets pass and the
    // 129th is returned. Whether brackets match is left to the parser.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// nlohmann's message without its "[json.exception...] parse error at line L, column C: " head.
std::string SyntaxMessage(const std::string& what) {
    // The search starts at "parse error" so that an earlier ": " cannot match. When either piece
    // is absent the result is npos and the whole message is kept.
    const size_t at = what.find(": ", what.find("parse error"));
    std::string m = at == std::string::npos ? what : what.substr(at + 2);
    return m;
}

// Where a parse stopped, for errors whose exception carries no position: nlohmann tells the
// position of a number too big for a double only to a SAX handler. Points at the token's start.
struct StopFinder final : nlohmann::json::json_sax_t {
    size_t byte = 0;
    // The value callbacks return true so that the parse goes on to the token that fails.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::json::exception&) override {
        // The position lies just after the token, so its length is taken off. For "[1e999]" the
        // position is 6 and the token has 5 characters, giving offset 1, which is column 2.
        byte = position >= token.size() ? position - token.size() : 0;
        return false;
    }
};

}  // namespace

// Trailing slashes go because FullPath adds its own, so "content//" becomes "content". The size
// check keeps a root of "/" from becoming empty.
AssetDatabase::AssetDatabase(std::string root)
    : root_(root.empty() ? DefaultContentRoot() : std::move(root)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

std::string AssetDatabase::DefaultContentRoot() {
    std::error_code ec;
    // Looks for the build list rather than just a folder called content, so an unrelated folder of
    // that name is not taken. The error_code overload makes a failed lookup count as absent
    // instead of throwing.
    if (fs::exists("content/build.json", ec)) return "content";
#ifdef BRAKKA_SOURCE_DIR
    return std::string(BRAKKA_SOURCE_DIR) + "/content";
#else
    return "content";
#endif
}

// Judges the text of the path alone and never touches the disk; symlinks are checked by
// ResolvesInside in the callers.
std::string AssetDatabase::CheckPath(std::string_view path) {
    if (path.empty()) return "an empty path";
    // Backslashes and drive letters such as "C:" are refused on every platform, so a path gets the
    // same verdict everywhere.
    if (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'))
        return "'" + std::string(path) +
               "' is an absolute path; content paths are relative to the content folder";
    size_t start = 0;
    while (start <= path.size()) {
        // Splits at both kinds of slash and compares whole segments: "a/../b" is refused at its
        // second segment, while "a..b" passes.
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..")
            return "'" + std::string(path) + "' leaves the content folder";
        start = end + 1;
    }
    return "";
}

bool AssetDatabase::Exists(std::string_view path) const {
    std::error_code ec;
    // The path check comes first so that a refused path never reaches the disk. is_regular_file
    // follows symlinks, so the resolved target still has to be checked, and a folder counts as not
    // existing.
    return CheckPath(path).empty() && fs::is_regular_file(FullPath(path), ec) &&
           ResolvesInside(root_, FullPath(path));
}

std::shared_ptr<const nlohmann::json> AssetDatabase::ParseJson(std::string_view text,
                                                               const std::string& label,
                                                               std::vector<std::string>& errors) {
    size_t line = 0, column = 0;
    // Must run before the parse, and reports the bracket that goes one level too deep.
    if (size_t deep = TooDeep(text); deep != std::string_view::npos) {
        LineColumn(text, deep, line, column);
        errors.push_back(label + ": line " + std::to_string(line) + ", column " +
                         std::to_string(column) + ": values nest deeper than " +
                         std::to_string(kMaxJsonDepth) + " levels");
        return nullptr;
    }
    try {
        return std::make_shared<const nlohmann::json>(nlohmann::json::parse(text));
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte counts from 1 and points just past the character that broke the parse.
        LineColumn(text, e.byte > 0 ? e.byte - 1 : 0, line, column);
        errors.push_back(label + ": line " + std::to_string(line) + ", column " +
                         std::to_string(column) + ": " + SyntaxMessage(e.what()));
    } catch (const nlohmann::json::out_of_range& e) {
        // This exception has no byte offset, so the text is parsed a second time just to find
        // where it stops. Only failing files pay for it.
        StopFinder stop;
        nlohmann::json::sax_parse(text, &stop);
        LineColumn(text, stop.byte, line, column);
        const std::string what = e.what();
        // Cuts the "[json.exception...] " prefix, as the location is already in front of the
        // message.
        const size_t head = what.find("] ");
        errors.push_back(label + ": line " + std::to_string(line) + ", column " +
                         std::to_string(column) + ": " +
                         (head == std::string::npos ? what : what.substr(head + 2)));
    } catch (const std::exception& e) {
        errors.push_back(label + ": " + e.what());
    }
    return nullptr;
}

std::shared_ptr<const nlohmann::json> AssetDatabase::ReadAsset(std::string_view path,
                                                               std::string& error) const {
    std::vector<std::string> errors;
    auto json = ReadJson(path, errors);
    // `error` is left untouched on success. A file holding just the JSON value null still gives a
    // non-null pointer, so the test is for failure and not for content.
    if (!json) error = errors.empty() ? Label(path) + ": cannot be read" : errors.front();
    return json;
}

// The checks run from cheapest to dearest, and each failure appends one message and returns: path
// text, existence, symlink target, size, then syntax.
std::shared_ptr<const nlohmann::json> AssetDatabase::ReadJson(
    std::string_view path, std::vector<std::string>& errors) const {
    const std::string label = Label(path);
    if (std::string why = CheckPath(path); !why.empty()) {
        errors.push_back(label + ": " + why);
        return nullptr;
    }
    const std::string full = FullPath(path);
    std::error_code ec;
    // Tested before the symlink check so that a missing file gets its own message.
    if (!fs::exists(full, ec)) {
        errors.push_back(label + ": no such file");
        return nullptr;
    }
    // A symlink may point anywhere: what it leads to must still be inside the content folder.
    if (!ResolvesInside(root_, full)) {
        errors.push_back(label + ": leads out of the content folder (a symlink?)");
        return nullptr;
    }
    std::string why;
    auto text = ReadFileLimited(full, kMaxFileBytes, &why);
    if (!text) {
        errors.push_back(label + ": " + why);
        return nullptr;
    }
    return ParseJson(*text, label, errors);
}

std::shared_ptr<const nlohmann::json> AssetDatabase::CachedJson(std::string_view path,
                                                                std::vector<std::string>& errors) {
    std::string key(path);
    // The key is the path as written, so two spellings of one file are parsed and kept separately.
    // A hit appends nothing to `errors`.
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto j = ReadJson(path, errors);
    // A failed read is not stored, so the next call tries the file again and reports its problems
    // again.
    if (j) cache_.emplace(std::move(key), j);
    return j;
}

const BuildList& AssetDatabase::buildList() {
    if (!buildListRead_) {
        // Set before the read, so a missing or broken list is not read again on later calls;
        // ClearCache does not reset it either.
        buildListRead_ = true;
        buildListErrors_.clear();
        // No database is passed to FromJson, so scene files that do not exist are not reported
        // here.
        if (auto j = ReadJson(BuildList::kPath, buildListErrors_))
            buildList_ = BuildList::FromJson(*j, Label(BuildList::kPath), buildListErrors_);
    }
    return buildList_;
}
