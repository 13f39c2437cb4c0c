#pragma once
// The platform's string path operations, which work on the text alone (no file-system access),
// plus the checks that keep names from outside inside their folder.
//
// Slashes: runs of "/" count as one, and a trailing "/" is ignored except where said
// ("/" itself stays "/"). Paths are UTF-8 bytes; only "/" separates components.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fnd {

// "/tmp/scratch.tiff" → "scratch.tiff"; "/tmp/" → "tmp"; "/" → "/"; "" → "".
std::string lastPathComponent(std::string_view path);

// Text after the last "." of the last component; none for a leading dot (".tiff" → "").
std::string pathExtension(std::string_view path);

// "/tmp/scratch.tiff" → "/tmp/scratch"; "scratch.bundle/" → "scratch"; ".tiff" unchanged.
std::string stringByDeletingPathExtension(std::string_view path);

// "/tmp/lock/" → "/tmp"; "/tmp" → "/"; "/" → "/"; "scratch.tiff" → "".
std::string stringByDeletingLastPathComponent(std::string_view path);

// Appends `component` (which may hold several components) below `path`. Unlike the platform,
// the appended part can never leave `path`: a leading "/" does not make it absolute, "." is
// dropped and ".." only cancels an earlier component of the appended part itself
// ("/docs" + "../etc/x" → "/docs/etc/x").
std::string stringByAppendingPathComponent(std::string_view path, std::string_view component);

// "/tmp/scratch.old" + "tiff" → "/tmp/scratch.old.tiff"; "/tmp/" + "tiff" → "/tmp.tiff".
// An empty extension leaves the path as it is; nullopt when the path has no last component
// ("" or "/") or the extension holds a "/".
std::optional<std::string> stringByAppendingPathExtension(std::string_view path,
                                                          std::string_view extension);

// "/a/b/" → {"/", "a", "b", "/"}: a leading "/" and a trailing "/" are components of their own.
// "a//b" → {"a", "b"}; "" → {}.
std::vector<std::string> pathComponents(std::string_view path);

// Removes empty and "." components and a trailing "/"; resolves ".." in absolute paths only
// ("/.." is "/"). Lexical: symbolic links are not consulted, and "~" is not expanded.
std::string standardizingPath(std::string_view path);

// --- Names and paths from outside ---

// The one path component an outside name stands for: its last component ("a/b" → "b",
// "dir/" → "dir"). nullopt for "", "/", ".", "..", a name whose last component is one of these,
// and any name holding a NUL byte.
std::optional<std::string> safePathComponent(std::string_view name);

// Whether `path` lies strictly below `folder` (a folder is not inside itself), compared by
// components after resolving "." and ".." lexically: "/docs2" is not inside "/docs", and
// "/docs/../etc" is not inside "/docs". An absolute path is never inside a relative folder, nor
// the reverse. Symbolic links are not followed.
bool isPathInside(std::string_view folder, std::string_view path);

// `folder` joined with `component`, when `component` is exactly one safe component (as
// safePathComponent would keep it unchanged); nullopt otherwise.
std::optional<std::string> childPath(std::string_view folder, std::string_view component);

}  // namespace platform::fnd
