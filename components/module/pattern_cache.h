// The compiled form of a pattern file, kept in the user's cache folder so
// that a language's patterns load in a blink from the second start: the
// states libhyphen built for the file, laid out flat, keyed by a hash of
// the file's checked bytes. A cache file is trusted only once it passes
// every check (magic, version, key, size, body checksum, every count and
// index in range, the states a tree whose fallbacks lead back towards the
// root) and holds what a checked pattern file gives libhyphen (two levels
// of one encoding that a first line may name, with libhyphen's UTF-8 flag
// for it; limits a file may declare; letters, no-hyphen strings and
// replacement texts of the bytes a line may hold; each non-standard
// pattern's START, COUNT and TEXT held to the rule the pattern file's check
// applies); anything else is rebuilt from the pattern file. A cache that
// cannot be written is skipped without a word.
#pragma once

#include <hyphen.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace components {

// The folder the compiled forms live in: $XDG_CACHE_HOME/silbora when that
// is an absolute path, else $HOME/.cache/silbora; empty when neither is set.
std::string pattern_cache_folder();

// The compiled form of patterns (the dictionary libhyphen loaded from
// source, the file's checked bytes); empty when it has a form the cache
// does not keep (more levels than libhyphen makes).
std::string compile_patterns(const HyphenDict& patterns, const std::string& source);

// The dictionary compiled (a cache file's bytes) holds, when it passes
// every check and was compiled from source; null otherwise. Free it with
// free_compiled_patterns, never with hnj_hyphen_free.
HyphenDict* load_compiled_patterns(const std::string& compiled, const std::string& source);
void free_compiled_patterns(HyphenDict* patterns);

// Puts the checksum of compiled's body back in its header (for tests that
// build a hostile file which passes the checksum).
void seal_compiled_patterns(std::string& compiled);

// The patterns of source from the cache in folder, or null (none there, a
// damaged or stale one).
HyphenDict* cached_patterns(const std::string& folder, const std::string& source);

// Whether folder holds a compiled form of source that looks whole by its
// header and size (the body's checks come when it is loaded): a quick look
// at whether the load will be fast.
bool has_cached_patterns(const std::string& folder, const std::string& source);

// Keeps the compiled form of patterns in folder (created 0700), written to
// a temporary file (0600) and renamed; false when it could not be.
bool keep_cached_patterns(const std::string& folder, const HyphenDict& patterns, const std::string& source);

}  // namespace components
