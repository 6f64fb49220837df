/*
 * Holds a dynamically typed value in a variant whose arrays, dictionaries and data sit behind
 * shared pointers, so copies share storage until one of them is changed. Mutating calls first take
 * a private copy of storage that is still shared. A value that has handed out a mutable reference
 * makes each later copy of it take storage of its own. Number and string conversions follow the
 * platform's reading rules, and equality and hash treat an integer and a real holding the same
 * whole number alike. JSON goes through nlohmann::json and property lists through libplist, each
 * checked for nesting depth and strings before conversion, with errors reported through an
 * optional NSError out-pointer.
 */
#include "Foundation/Value.h"

#include "Foundation/NSError.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringsTable.h"

#include "Files/FileContents.h"
#include "Files/FilePartial.h"

#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

#include <atomic>

namespace tessel {

namespace {

// Property lists count dates from 2001-01-01; we keep the Unix epoch.
constexpr double kPlistEpochOffset = 978307200.0;

// Gives the shortest text that reads back as the same double, because std::to_chars is called
// without a format; 0.1 gives "0.1". NaN and the infinities get fixed spellings first, and 64
// bytes hold any shortest double form.
std::string shortestReal(double d)
{
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// The platform's string-to-number reading: leading whitespace, then the longest numeric prefix.
double leadingReal(const std::string& s)
{
    // With no end pointer, text that has no numeric prefix reads as 0: "3.5kg" gives 3.5 and "abc"
    // gives 0.
    return std::strtod(s.c_str(), nullptr);
}
std::int64_t leadingInteger(const std::string& s)
{
    // Base 10 only, so "0x10" reads 0 and "08" reads 8; strtoll clamps to the 64-bit limits on
    // overflow.
    return std::strtoll(s.c_str(), nullptr, 10);
}

void fail(std::shared_ptr<NSError>* error, NSInteger code, const std::string& message)
{
    // Every reader and writer in this file reports failure through this one call, and the error
    // carries only a description.
    NSError::assign(error, NSError::errorWithDescription(NSCocoaErrorDomain, code, message));
}

// Deeper documents are refused before parsing: building and converting them recurses once per
// level, and a few hundred kilobytes of "[" would exhaust the stack.
constexpr int kMaxJSONNesting = 512;

// The deepest nesting of arrays and objects, brackets inside strings not counted.
int jsonNestingDepth(std::string_view text)
{
    // Counts brackets without checking validity, so unbalanced text can push depth below zero; the
    // parser rejects such text afterwards. In ["a[b", [1]] the bracket inside the string is
    // skipped and the result is 2.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // An escaped character, an escaped quote included, never ends the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Keeps the highest level reached: "[[],[[]]]" reaches 3.
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Error codes follow the platform's property-list and JSON reading/writing codes.
constexpr NSInteger kReadCorruptError = 3840;
constexpr NSInteger kWriteInvalidError = 3851;
constexpr NSInteger kFileReadError = 260;
constexpr NSInteger kFileWriteError = 512;

// Empty strings need quotes, and so does any byte outside letters, digits and _ . $ / : -. "a b"
// is quoted and "com.example/x" is not. Reading each byte as unsigned char keeps isalnum's
// argument non-negative for UTF-8 bytes.
bool needsQuotes(const std::string& s)
{
    if (s.empty()) return true;
    for (unsigned char c : s)
        if (!(std::isalnum(c) || c == '_' || c == '.' || c == '$' || c == '/' || c == ':' || c == '-')) return true;
    return false;
}

std::string quoted(const std::string& s)
{
    // Only quote, backslash and newline are escaped; tabs and other control bytes pass through
    // unchanged. a"b becomes "a\"b".
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Writes arrays as ( ... ) and dictionaries as { key = value; }, four spaces per level and
// recursing for each item. indent is the level of the closing bracket, and items sit one level
// deeper.
void describe(const Value& v, int indent, bool nested, std::string& out)
{
    std::string pad(static_cast<size_t>(indent) * 4, ' ');
    std::string inner(static_cast<size_t>(indent + 1) * 4, ' ');
    if (auto* a = v.asArray()) {
        out += "(\n";
        for (size_t i = 0; i < a->size(); ++i) {
            out += inner;
            describe((*a)[i], indent + 1, true, out);
            // Each item but the last is followed by a comma.
            out += i + 1 < a->size() ? ",\n" : "\n";
        }
        out += pad + ")";
    } else if (auto* d = v.asDictionary()) {
        out += "{\n";
        for (const auto& [k, item] : *d) {
            out += inner + (needsQuotes(k) ? quoted(k) : k) + " = ";
            describe(item, indent + 1, true, out);
            out += ";\n";
        }
        out += pad + "}";
    } else if (auto* s = v.asString()) {
        // A string at the top level is written bare; a nested one is quoted only when needsQuotes
        // says so, so an array holding "a b" describes its item as "a b" in quotes.
        out += nested && needsQuotes(*s) ? quoted(*s) : *s;
    } else {
        out += v.description();
    }
}

// ---- JSON ----

Value fromJson(const nlohmann::json& j)
{
    // Maps each JSON kind to a Value kind recursively; fromJSON has already bounded the depth of
    // that recursion.
    switch (j.type()) {
    case nlohmann::json::value_t::null: return Value::null();
    case nlohmann::json::value_t::boolean: return Value(j.get<bool>());
    case nlohmann::json::value_t::number_integer: return Value(j.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
        auto u = j.get<std::uint64_t>();
        // An unsigned number above INT64_MAX cannot be an integer Value, so it becomes a real and
        // loses precision: 18446744073709551615 becomes about 1.8446744073709552e19.
        return u > static_cast<std::uint64_t>(INT64_MAX) ? Value(static_cast<double>(u))
                                                         : Value(static_cast<std::int64_t>(u));
    }
    case nlohmann::json::value_t::number_float: return Value(j.get<double>());
    case nlohmann::json::value_t::string: return Value(j.get<std::string>());
    case nlohmann::json::value_t::array: {
        Value::Array a;
        a.reserve(j.size());
        for (const auto& item : j) a.push_back(fromJson(item));
        return Value(std::move(a));
    }
    case nlohmann::json::value_t::object: {
        Value::Dictionary d;
        for (auto it = j.begin(); it != j.end(); ++it) d.emplace(it.key(), fromJson(it.value()));
        return Value(std::move(d));
    }
    // JSON kinds with no case above, such as binary and discarded values, become an empty Value.
    default: return {};
    }
}

// Converts recursively and stops at the first value JSON cannot hold, leaving the reason in
// problem. out may then be partly built, and toJSON discards it.
bool toJson(const Value& v, nlohmann::json& out, std::string& problem)
{
    switch (v.kind()) {
    case Value::Kind::Null: out = nullptr; return true;
    case Value::Kind::Bool: out = v.boolValue(); return true;
    case Value::Kind::Integer: out = v.longLongValue(); return true;
    case Value::Kind::Real:
        // JSON has no spelling for NaN or infinity, so such a real fails the whole write.
        if (!std::isfinite(v.doubleValue())) {
            problem = "Invalid number value (infinite or NaN) in JSON write";
            return false;
        }
        out = v.doubleValue();
        return true;
    case Value::Kind::String: out = *v.asString(); return true;
    case Value::Kind::Array: {
        out = nlohmann::json::array();
        for (const auto& item : *v.asArray()) {
            nlohmann::json j;
            if (!toJson(item, j, problem)) return false;
            out.push_back(std::move(j));
        }
        return true;
    }
    case Value::Kind::Dictionary: {
        out = nlohmann::json::object();
        for (const auto& [k, item] : *v.asDictionary()) {
            nlohmann::json j;
            if (!toJson(item, j, problem)) return false;
            out[k] = std::move(j);
        }
        return true;
    }
    // Nil, data, dates and objects have no JSON form, whereas Null becomes JSON null.
    case Value::Kind::Nil: problem = "Nil value in JSON write"; return false;
    case Value::Kind::Data: problem = "Invalid type in JSON write (data)"; return false;
    case Value::Kind::Date: problem = "Invalid type in JSON write (date)"; return false;
    case Value::Kind::Object: problem = "Invalid type in JSON write (" + v.object()->className() + ")"; return false;
    }
    return false;
}

// ---- property lists ----

struct PlistFree {
    // plist_free releases a node together with its children, so a PlistPtr only ever owns the root
    // of a tree.
    void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Only reached through fromPropertyList, after plistProblem has accepted the tree, so depth is
// bounded and every string and key is UTF-8.
Value fromPlist(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // libplist keeps every integer as 64 bits; negative numbers travel as two's complement.
        return Value(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        // A null pointer gives an empty string, and the explicit length keeps any embedded NUL
        // bytes.
        return Value(std::string(s ? s : "", s ? length : 0));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* p = plist_get_data_ptr(node, &length);
        return Value::data(p, length);
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // sec counts from 2001, so adding the offset gives Unix time: sec 0 with usec 500000 is
        // 978307200.5.
        return Value::date(kPlistEpochOffset + sec + usec / 1e6);
    }
    case PLIST_ARRAY: {
        Value::Array a;
        uint32_t n = plist_array_get_size(node);
        a.reserve(n);
        for (uint32_t i = 0; i < n; ++i) a.push_back(fromPlist(plist_array_get_item(node, i)));
        return Value(std::move(a));
    }
    case PLIST_DICT: {
        Value::Dictionary d;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            // Safe only on keys plistProblem has passed: libplist aborts on some others.
            plist_dict_next_item(node, it, &key, &item);
            // A null item marks the end. The key is freed on both paths because libplist allocates
            // it for the caller.
            if (!item) {
                std::free(key);
                break;
            }
            // emplace keeps a key's first value if the same key comes again.
            d.emplace(key ? key : "", fromPlist(item));
            std::free(key);
        }
        std::free(it);
        return Value(std::move(d));
    }
    default: return {};
    }
}

// Builds a libplist tree that the caller owns. On failure it returns null with problem set, and
// the PlistPtr frees whatever part of an array or dictionary had been built.
plist_t toPlist(const Value& v, std::string& problem)
{
    switch (v.kind()) {
    case Value::Kind::Bool: return plist_new_bool(v.boolValue());
    // A negative integer is stored as its two's-complement bits, and fromPlist turns it back: -1
    // is stored as 18446744073709551615.
    case Value::Kind::Integer: return plist_new_uint(static_cast<uint64_t>(v.longLongValue()));
    case Value::Kind::Real: return plist_new_real(v.doubleValue());
    case Value::Kind::String: return plist_new_string(v.asString()->c_str());
    case Value::Kind::Data: {
        const auto& d = *v.asData();
        return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case Value::Kind::Date: {
        // Splits the seconds since 2001 into whole seconds and rounded microseconds. Rounding can
        // reach a full second, which is carried: t = 4.9999996 gives sec 4 and usec 1000000, then
        // sec 5 and usec 0.
        double t = v.asDate()->timeIntervalSince1970 - kPlistEpochOffset;
        double sec = std::floor(t);
        double usec = std::round((t - sec) * 1e6);
        if (usec >= 1e6) {
            sec += 1;
            usec -= 1e6;
        }
        // libplist takes 32-bit seconds, so a date more than about 68 years from 2001 in either
        // direction is refused.
        if (sec < INT32_MIN || sec > INT32_MAX) {
            problem = "Date out of the property-list range";
            return nullptr;
        }
        return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(usec));
    }
    case Value::Kind::Array: {
        PlistPtr a(plist_new_array());
        for (const auto& item : *v.asArray()) {
            plist_t p = toPlist(item, problem);
            // A failed child leaves the PlistPtr to free the partial array. A child is appended
            // only once it is built, and the array then owns it.
            if (!p) return nullptr;
            plist_array_append_item(a.get(), p);
        }
        return a.release();
    }
    case Value::Kind::Dictionary: {
        PlistPtr d(plist_new_dict());
        for (const auto& [k, item] : *v.asDictionary()) {
            plist_t p = toPlist(item, problem);
            if (!p) return nullptr;
            plist_dict_set_item(d.get(), k.c_str(), p);
        }
        return d.release();
    }
    // Property lists have no nil, null or object values.
    case Value::Kind::Nil: problem = "Property list invalid for format: nil"; return nullptr;
    case Value::Kind::Null: problem = "Property list invalid for format: NSNull"; return nullptr;
    case Value::Kind::Object: problem = "Property list invalid for format: " + v.object()->className(); return nullptr;
    }
    return nullptr;
}

}  // namespace

// A null C string leaves storage_ default-constructed instead of making an empty string.
Value::Value(const char* s)
{
    if (s) storage_ = std::string(s);
}
// Containers and data sit behind shared pointers, so copies share them until one copy is changed.
Value::Value(Data d) : storage_(std::make_shared<Data>(std::move(d))) {}
Value::Value(Array a) : storage_(std::make_shared<Array>(std::move(a))) {}
Value::Value(Dictionary d) : storage_(std::make_shared<Dictionary>(std::move(d))) {}

Value Value::null()
{
    Value v;
    // NullTag keeps Null apart from the default-constructed value.
    v.storage_ = NullTag{};
    return v;
}

Value Value::array(std::initializer_list<Value> items)
{
    return Value(Array(items));
}

// Nil entries are skipped, and a repeated key keeps its last value because insert_or_assign
// replaces: {{"a", 1}, {"a", 2}} gives a = 2.
Value Value::dictionary(std::initializer_list<std::pair<const std::string, Value>> items)
{
    Dictionary d;
    for (const auto& [k, v] : items)
        if (!v.isNil()) d.insert_or_assign(k, v);
    return Value(std::move(d));
}

Value Value::data(const void* bytes, std::size_t length)
{
    auto* p = static_cast<const std::uint8_t*>(bytes);
    // Null bytes give empty data whatever length is passed.
    return Value(Data(p, p + (p ? length : 0)));
}

bool Value::boolValue() const
{
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(storage_);
    case Kind::Integer: return std::get<std::int64_t>(storage_) != 0;
    case Kind::Real: return std::get<double>(storage_) != 0;
    case Kind::String: {
        // The platform's reading: YES for a leading "Y", "y", "T", "t" or a non-zero digit after
        // optional whitespace, sign and zeros.
        const std::string& s = std::get<std::string>(storage_);
        // An empty or all-blank string is false.
        size_t i = s.find_first_not_of(" \t\n");
        if (i == std::string::npos) return false;
        char c = s[i];
        if (c == 'Y' || c == 'y' || c == 'T' || c == 't') return true;
        if (c == '+' || c == '-') ++i;
        while (i < s.size() && s[i] == '0') ++i;
        // " -007" is true, while "+0" and "0.5" are false: after the zeros of "0.5" comes '.', not
        // a digit from 1 to 9.
        return i < s.size() && s[i] >= '1' && s[i] <= '9';
    }
    default: return false;
    }
}

// Reals are truncated toward zero and clamped, with NaN giving 0. The 9.2e18 bound sits just below
// 2^63, so every real that passes it converts without overflow: 3.9 gives 3, -3.9 gives -3 and
// 1e19 gives INT64_MAX.
std::int64_t Value::longLongValue() const
{
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(storage_) ? 1 : 0;
    case Kind::Integer: return std::get<std::int64_t>(storage_);
    case Kind::Real: {
        double d = std::get<double>(storage_);
        if (std::isnan(d)) return 0;
        if (d >= 9.2e18) return INT64_MAX;
        if (d <= -9.2e18) return INT64_MIN;
        return static_cast<std::int64_t>(d);
    }
    case Kind::String: return leadingInteger(std::get<std::string>(storage_));
    default: return 0;
    }
}

// Reals clamp to the 32-bit range; every other kind keeps the low 32 bits of its 64-bit value, so
// 4294967297 gives 1.
int Value::intValue() const
{
    if (kind() == Kind::Real) {
        double d = std::get<double>(storage_);
        if (std::isnan(d)) return 0;
        if (d >= 2147483647.0) return INT32_MAX;
        if (d <= -2147483648.0) return INT32_MIN;
        return static_cast<int>(d);
    }
    return static_cast<int>(static_cast<std::int32_t>(longLongValue()));
}

double Value::doubleValue() const
{
    switch (kind()) {
    case Kind::Bool: return std::get<bool>(storage_) ? 1 : 0;
    case Kind::Integer: return static_cast<double>(std::get<std::int64_t>(storage_));
    case Kind::Real: return std::get<double>(storage_);
    case Kind::String: return leadingReal(std::get<std::string>(storage_));
    default: return 0;
    }
}

// Booleans and numbers go through description, so true gives "1" and 0.1 gives "0.1"; every other
// kind gives an empty string.
std::string Value::stringValue() const
{
    switch (kind()) {
    case Kind::String: return std::get<std::string>(storage_);
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Real: return description();
    default: return {};
    }
}

// Null when the value holds another kind. The pointer stays valid only while this value keeps the
// same storage, which a mutating call can replace with a fresh copy.
const Value::Data* Value::asData() const&
{
    auto* p = std::get_if<std::shared_ptr<Data>>(&storage_);
    return p ? p->get() : nullptr;
}
const Value::Array* Value::asArray() const&
{
    auto* p = std::get_if<std::shared_ptr<Array>>(&storage_);
    return p ? p->get() : nullptr;
}
const Value::Dictionary* Value::asDictionary() const&
{
    auto* p = std::get_if<std::shared_ptr<Dictionary>>(&storage_);
    return p ? p->get() : nullptr;
}
std::optional<Value::Date> Value::asDate() const
{
    auto* p = std::get_if<Date>(&storage_);
    return p ? std::optional<Date>(*p) : std::nullopt;
}

std::size_t Value::count() const
{
    if (auto* a = asArray()) return a->size();
    if (auto* d = asDictionary()) return d->size();
    return 0;
}

// A missing key, or a value that is not a dictionary, gives an empty Value.
Value Value::objectForKey(std::string_view key) const
{
    auto* d = asDictionary();
    if (!d) return {};
    auto it = d->find(key);
    return it == d->end() ? Value() : it->second;
}

Value Value::objectAtIndex(std::size_t index) const
{
    auto* a = asArray();
    return a && index < a->size() ? (*a)[index] : Value();
}

// Keys come back in the dictionary's own iteration order.
std::vector<std::string> Value::allKeys() const
{
    std::vector<std::string> keys;
    if (auto* d = asDictionary())
        for (const auto& kv : *d) keys.push_back(kv.first);
    return keys;
}

namespace {
// Copy on write: when another Value shares the storage, this one gets a private copy before it
// changes, so other holders do not see the change. Throws logic_error when the value is not of
// kind T.
template <class T, class Storage>
T& unshare(Storage& storage, const char* what)
{
    auto* p = std::get_if<std::shared_ptr<T>>(&storage);
    if (!p) throw std::logic_error(std::string("Value is not ") + what);
    if (p->use_count() > 1) *p = std::make_shared<T>(**p);
    return **p;
}
}  // namespace

namespace {
// Gives a copy storage of its own when the original handed out a mutable reference.
template <class Storage>
void detach(Storage& storage)
{
    // Only data and containers sit behind shared pointers; every other kind is already copied
    // along with the variant.
    if (auto* a = std::get_if<std::shared_ptr<Value::Array>>(&storage))
        *a = std::make_shared<Value::Array>(**a);
    else if (auto* d = std::get_if<std::shared_ptr<Value::Dictionary>>(&storage))
        *d = std::make_shared<Value::Dictionary>(**d);
    else if (auto* b = std::get_if<std::shared_ptr<Value::Data>>(&storage))
        *b = std::make_shared<Value::Data>(**b);
}
}  // namespace

// A source that handed out a mutable reference can still be changed through it, so a copy must not
// share its storage. With r = v.mutableArray(), after Value w = v; r.push_back(x), w is unchanged.
Value::Value(const Value& other) : storage_(other.storage_)
{
    if (other.unshareable_) detach(storage_);
}

Value& Value::operator=(const Value& other)
{
    if (this != &other) {
        storage_ = other.storage_;
        // The flag is not carried over by assignment: this value has handed out no reference of
        // its own.
        unshareable_ = false;
        if (other.unshareable_) detach(storage_);
    }
    return *this;
}

Value::Array& Value::mutableArray()
{
    // The flag is set before unshare so later copies detach, and it stays set until a value is
    // assigned into this one.
    unshareable_ = true;
    return unshare<Array>(storage_, "an array");
}
Value::Dictionary& Value::mutableDictionary()
{
    unshareable_ = true;
    return unshare<Dictionary>(storage_, "a dictionary");
}
Value::Data& Value::mutableData()
{
    unshareable_ = true;
    return unshare<Data>(storage_, "data");
}

void Value::addObject(Value v)
{
    // No reference escapes, so unshareable_ stays as it is; a value that is not an array throws.
    unshare<Array>(storage_, "an array").push_back(std::move(v));
}

void Value::setObject(Value v, std::string_view key)
{
    auto& d = unshare<Dictionary>(storage_, "a dictionary");
    // Setting nil removes the key, and a missing key is then no error.
    if (v.isNil()) {
        if (auto it = d.find(key); it != d.end()) d.erase(it);
        return;
    }
    d.insert_or_assign(std::string(key), std::move(v));
}

void Value::removeObjectForKey(std::string_view key)
{
    setObject(Value(), key);
}

bool Value::operator==(const Value& other) const
{
    if (isNumber() && other.isNumber()) {
        // Compared exactly, as the platform compares numbers: an integer equals a real only when
        // the real is that very whole number (2^53 + 1 is not 2^53 as a real).
        if (!isReal() && !other.isReal()) return longLongValue() == other.longLongValue();
        if (isReal() && other.isReal()) return doubleValue() == other.doubleValue();
        // Mixed kinds: integer 5 equals 5.0, while 5.5 equals no integer. A real of magnitude
        // 9.2e18 or more never equals an integer, which keeps the cast below from overflowing.
        double real = isReal() ? doubleValue() : other.doubleValue();
        std::int64_t whole = isReal() ? other.longLongValue() : longLongValue();
        if (real != std::trunc(real) || !(std::fabs(real) < 9.2e18)) return false;
        return static_cast<std::int64_t>(real) == whole;
    }
    if (kind() != other.kind()) return false;
    switch (kind()) {
    case Kind::Data: return *asData() == *other.asData();
    case Kind::Array: return *asArray() == *other.asArray();
    case Kind::Dictionary: return *asDictionary() == *other.asDictionary();
    case Kind::Object: return object()->isEqual(*other.object());
    // Kinds are already known to match, so the variant's stored contents are compared directly.
    default: return storage_ == other.storage_;
    }
}

// Follows operator==: containers mix their items' hashes in order, and numbers of different kinds
// that compare equal take the integer path, so 2 and 2.0 hash alike.
std::size_t Value::hash() const
{
    auto mix = [](std::size_t h, std::size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); };
    switch (kind()) {
    case Kind::Nil: return 0;
    case Kind::Null: return 1;
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Real: {
        // Equal numbers of different kinds hash alike: whole reals hash as the integer.
        double d = doubleValue();
        // 5.0 hashes as the integer 5, true as 1, and both 0.0 and -0.0 as 0; 5.5 and reals of
        // magnitude 9.2e18 or more hash as doubles.
        if (!isReal() || (d == std::trunc(d) && std::fabs(d) < 9.2e18))
            return std::hash<std::int64_t>()(isReal() ? static_cast<std::int64_t>(d) : longLongValue());
        return std::hash<double>()(d);
    }
    case Kind::String: return std::hash<std::string>()(*asString());
    case Kind::Data:
        return std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(asData()->data()), asData()->size()));
    case Kind::Date: return std::hash<double>()(asDate()->timeIntervalSince1970);
    case Kind::Array: {
        // Seeds 2 and 3 keep an empty array and an empty dictionary apart from each other and from
        // nil (0) and null (1).
        std::size_t h = 2;
        for (const auto& item : *asArray()) h = mix(h, item.hash());
        return h;
    }
    case Kind::Dictionary: {
        std::size_t h = 3;
        for (const auto& [key, item] : *asDictionary()) h = mix(mix(h, std::hash<std::string>()(key)), item.hash());
        return h;
    }
    case Kind::Object: return object()->hash();
    }
    return 0;
}

std::string Value::description() const
{
    switch (kind()) {
    case Kind::Nil: return "(null)";
    case Kind::Null: return "<null>";
    case Kind::Bool: return std::get<bool>(storage_) ? "1" : "0";
    case Kind::Integer: return std::to_string(std::get<std::int64_t>(storage_));
    case Kind::Real: return shortestReal(std::get<double>(storage_));
    case Kind::String: return std::get<std::string>(storage_);
    case Kind::Data: {
        std::string out = "{length = " + std::to_string(asData()->size()) + ", bytes = 0x";
        // Shows at most the first 32 bytes as hex, then adds "..." when there are more: 40 bytes
        // show 32 byte pairs followed by "...}".
        for (size_t i = 0; i < asData()->size() && i < 32; ++i) out += NSStringWithFormat("%02x", (*asData())[i]);
        return out + (asData()->size() > 32 ? "...}" : "}");
    }
    case Kind::Date: {
        double t = asDate()->timeIntervalSince1970;
        // Fractional seconds are dropped by flooring, so 1.9 seconds after the epoch prints as
        // 1970-01-01 00:00:01 +0000.
        std::time_t sec = static_cast<std::time_t>(std::floor(t));
        std::tm utc{};
        gmtime_r(&sec, &utc);
        char buf[40];
        std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &utc);
        return buf;
    }
    case Kind::Array:
    case Kind::Dictionary: {
        std::string out;
        describe(*this, 0, false, out);
        return out;
    }
    case Kind::Object: return object()->description();
    }
    return {};
}

Value Value::fromJSON(std::string_view text, std::shared_ptr<NSError>* error)
{
    // Checked before parsing, because both parsing and fromJson recurse once per level.
    if (jsonNestingDepth(text) > kMaxJSONNesting) {
        fail(error, kReadCorruptError,
             NSStringWithFormat("The data couldn\u2019t be read because it is nested deeper than %d levels.",
                                kMaxJSONNesting));
        return {};
    }
    // With exceptions turned off, bad input yields a discarded value instead of throwing.
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        fail(error, kReadCorruptError, "The data couldn\u2019t be read because it isn\u2019t in the correct format.");
        return {};
    }
    return fromJson(j);
}

namespace {

// Why a dictionary key cannot become a string (empty when it can). libplist aborts the process when
// asked for the text of a key that holds a NUL (a binary list's UTF-16 key may), so the key's bytes
// are first seen through its XML form, which writes all of them.
std::string plistKeyProblem(plist_t key)
{
    if (plist_get_node_type(key) != PLIST_KEY) return "a key in it is not a string";
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(key, &xml, &length);
    const std::string_view written(xml ? xml : "", xml ? length : 0);
    // Only the bytes between <key> and the last </key> are searched for a NUL.
    const std::size_t open = written.find("<key>"), close = written.rfind("</key>");
    const bool readable = open != std::string_view::npos && close != std::string_view::npos && open < close;
    const bool holdsNul = readable && written.substr(open, close - open).find('\0') != std::string_view::npos;
    plist_to_xml_free(xml);
    if (!readable) return "a key in it cannot be read";
    if (holdsNul) return "a key in it holds a NUL character";
    char* text = nullptr;
    plist_get_key_val(key, &text);
    // A null text counts as valid.
    const bool utf8 = !text || NSStringIsValidUTF8(text);
    std::free(text);
    return utf8 ? std::string() : "a key in it is not UTF-8";
}

// Why a property list read cannot become values (empty when it can): nesting deeper than JSON may
// be (reading would run out of stack), a string that is no UTF-8 (no writer could store it), or a
// kind of value we have none for.
std::string plistProblem(plist_t node, int depth)
{
    // The root is at depth 0, and each array item or dictionary value sits one level below its
    // container.
    if (depth > kMaxJSONNesting) return NSStringWithFormat("it is nested deeper than %d levels", kMaxJSONNesting);
    switch (plist_get_node_type(node)) {
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        if (s && !NSStringIsValidUTF8(std::string_view(s, length))) return "a string in it is not UTF-8";
        return {};
    }
    case PLIST_ARRAY:
        for (uint32_t i = 0, n = plist_array_get_size(node); i < n; ++i)
            if (std::string problem = plistProblem(plist_array_get_item(node, i), depth + 1); !problem.empty())
                return problem;
        return {};
    case PLIST_DICT: {
        std::string problem;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        // Stops at the first problem found.
        while (problem.empty()) {
            plist_t item = nullptr;
            // Passing nullptr for the key avoids asking libplist for its text, which is the very
            // step plistKeyProblem guards; the key node is reached through the item.
            plist_dict_next_item(node, it, nullptr, &item);
            if (!item) break;
            problem = plistKeyProblem(plist_dict_item_get_key(item));
            if (problem.empty()) problem = plistProblem(item, depth + 1);
        }
        std::free(it);
        return problem;
    }
    case PLIST_BOOLEAN:
    case PLIST_UINT:
    case PLIST_REAL:
    case PLIST_DATE:
    case PLIST_DATA: return {};
    // A keyed archive's object reference: no value of ours stands for one.
    case PLIST_UID: return "it holds an archive\u2019s object reference (UID)";
    default: return "it holds a value of an unknown kind";
    }
}

}  // namespace

std::string Value::toJSON(bool prettyPrinted, std::shared_ptr<NSError>* error) const
{
    nlohmann::json j;
    std::string problem;
    if (!toJson(*this, j, problem)) {
        fail(error, kWriteInvalidError, problem);
        return {};
    }
    try {
        // An indent of 2 gives pretty output, and -1 gives compact output on one line.
        return j.dump(prettyPrinted ? 2 : -1);
    } catch (const nlohmann::json::type_error&) {
        // A string that is no UTF-8 (a property list may hold one) has no JSON form.
        fail(error, kWriteInvalidError, "Invalid UTF-8 in a string in JSON write");
        return {};
    }
}

Value Value::fromPropertyList(const void* bytes, std::size_t length, std::shared_ptr<NSError>* error)
{
    plist_t root = nullptr;
    std::string_view text(static_cast<const char*>(bytes), bytes ? length : 0);
    // start is the text after leading whitespace; all-blank input leaves it empty, and the input
    // then falls through to libplist.
    std::string_view start = text.substr(
        text.find_first_not_of(" \t\r\n") == std::string_view::npos ? text.size() : text.find_first_not_of(" \t\r\n"));
    if (!start.empty() && start[0] != '<' && !start.starts_with("bplist")) {
        // Neither XML nor binary: the text form of a dictionary, as string tables are written.
        return NSStringsTableFromText(text, error);
    }
    // libplist takes a 32-bit length, so empty input and input longer than UINT32_MAX never reach
    // it and end in the format error below.
    if (bytes && length > 0 && length <= UINT32_MAX)
        plist_from_memory(static_cast<const char*>(bytes), static_cast<uint32_t>(length), &root);
    if (!root) {
        fail(error, kReadCorruptError, "The data couldn\u2019t be read because it isn\u2019t in the correct format.");
        return {};
    }
    // From here on, owner frees the tree on every return path.
    PlistPtr owner(root);
    if (std::string problem = plistProblem(root, 0); !problem.empty()) {
        fail(error, kReadCorruptError, "The data couldn\u2019t be read because " + problem + ".");
        return {};
    }
    return fromPlist(root);
}

Value Value::fromPropertyListFile(const std::string& path, std::shared_ptr<NSError>* error)
{
    std::string text, reason;
    // Property lists here are tables and settings of a few kilobytes; a file far past that, a
    // directory or a device is no property list.
    if (!FileReadText(path, std::size_t{32} << 20, &text, &reason)) {
        // A missing file is told apart by comparing the reason with ENOENT's strerror text.
        const std::string description = reason == std::strerror(ENOENT)
                                            ? "The file couldn\u2019t be opened because there is no such file."
                                            : "The file couldn\u2019t be opened (" + reason + ").";
        NSError::assign(error, NSError::errorWithDomain(NSCocoaErrorDomain, kFileReadError,
                                                        Value::dictionary({{NSLocalizedDescriptionKey, description},
                                                                           {NSFilePathErrorKey, path}})));
        return {};
    }
    return fromPropertyList(text, error);
}

std::optional<Value::Data> Value::toPropertyList(NSPropertyListFormat format, std::shared_ptr<NSError>* error) const
{
    std::string problem;
    plist_t root = toPlist(*this, problem);
    if (!root) {
        fail(error, kWriteInvalidError, problem);
        return std::nullopt;
    }
    PlistPtr owner(root);
    char* bytes = nullptr;
    uint32_t length = 0;
    // Any format other than XML is written as binary.
    if (format == NSPropertyListFormat::XML)
        plist_to_xml(root, &bytes, &length);
    else
        plist_to_bin(root, &bytes, &length);
    if (!bytes) {
        fail(error, kWriteInvalidError, "The property list could not be written.");
        return std::nullopt;
    }
    // The bytes are copied out first, then freed with the release call that matches the writer
    // used.
    Data out(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length);
    if (format == NSPropertyListFormat::XML)
        plist_to_xml_free(bytes);
    else
        plist_to_bin_free(bytes);
    return out;
}

bool Value::writePropertyListToFile(const std::string& path, NSPropertyListFormat format,
                                    std::shared_ptr<NSError>* error) const
{
    // On failure toPropertyList has already set the error.
    auto bytes = toPropertyList(format, error);
    if (!bytes) return false;
    // Whole or not at all, with the mode the file had (Files/FilePartial.h).
    std::string reason;
    if (!FileWriteWhole(path, bytes->data(), bytes->size(), &reason)) {
        NSError::assign(error, NSError::errorWithDomain(
                                   NSCocoaErrorDomain, kFileWriteError,
                                   Value::dictionary(
                                       {{NSLocalizedDescriptionKey, "The file couldn\u2019t be saved: " + reason + "."},
                                        {NSFilePathErrorKey, path}})));
        return false;
    }
    return true;
}

}  // namespace tessel
