// Plain records as JSON. A record is a struct with public fields whose names are its JSON
// keys; one line after the struct lists them, in the record's own namespace:
//
//   struct InterstitialAdData { int32_t activeLevel = 0; int32_t intervalRate = 0; };
//   ONESTROKE_RECORD(InterstitialAdData, activeLevel, intervalRate)
//
// Decoding starts from a default-constructed record and fills what the text has: a missing
// key (or a null) keeps the field's default, so a nested record or a list whose key is
// missing comes out with its defaults (an empty list), never absent; keys the record lacks
// are ignored. A value of the wrong type, a whole number out of range or a fraction where a
// whole number belongs is a RecordError that names the document and the key path
// ("remote value \"ads_data\": key \"adsSystemConfig.androidVersions[2]\": ...").
// Outside text is parsed with a size and nesting cap before anything is decoded
// (engine/outside_data.h).
//
// Enumerations travel as integers, unless ONESTROKE_RECORD_ENUM (in the enumeration's
// namespace) names them:
//
//   ONESTROKE_RECORD_ENUM(SceneType, "screen kind", ParseSceneType, EnumName)
//
// reads a member name, or its number where the last argument (the member's name for a
// value, empty for none) is given; nullptr there takes names only. Such values are written
// by name.
#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/outside_data.h"

namespace engine {

using RecordJson = DataJson;
using RecordError = DataError;

// Caps for outside documents.
inline constexpr std::size_t kRecordTextMaxBytes = 1 << 20;
inline constexpr int kRecordTextMaxDepth = 64;

// How a named enumeration is read: ONESTROKE_RECORD_ENUM.
template <class T>
struct RecordEnum {
  const char* what;                             // "screen kind"
  std::optional<T> (*parse)(std::string_view);  // a member by its name
  std::string_view (*name)(T) = nullptr;        // numbers too: a value's name, empty for none
  const char* hint = nullptr;                   // "NONE, SYSTEM, LOBBY or GAMEPLAY"
};

template <class Owner, class T>
struct RecordField {
  const char* name;
  T Owner::*member;
};

template <class Owner, class T>
constexpr RecordField<Owner, T> MakeRecordField(const char* name, T Owner::*member) {
  return {name, member};
}

// A type listed with ONESTROKE_RECORD (found by argument-dependent lookup).
template <class T>
concept JsonRecord = requires(const T* p) {
  OnestrokeRecordFields(p);
};

// An enumeration listed with ONESTROKE_RECORD_ENUM.
template <class T>
concept NamedRecordEnum = std::is_enum_v<T> && requires(const T* p) {
  { OnestrokeRecordEnum(p) } -> std::same_as<RecordEnum<T>>;
};

namespace record_json_detail {

[[noreturn]] void Fail(const std::string& path, const std::string& reason);
inline std::string KindOf(const RecordJson& j) { return JsonKind(j); }
inline std::string Join(const std::string& path, const char* key) { return JsonKeyPath(path, key); }
double ShortestDouble(float value);  // 0.1f is written as 0.1, not 0.10000000149

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class V, class C, class A>
struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type {};

template <class T>
void Read(const RecordJson& j, T& out, const std::string& path, bool nullsRefused = false);

template <class T>
void ReadInteger(const RecordJson& j, T& out, const std::string& path) {
  using Limits = std::numeric_limits<T>;
  if (j.is_number_unsigned()) {
    const auto v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(Limits::max())) Fail(path, "number out of range");
    out = static_cast<T>(v);
  } else if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (v < 0) Fail(path, "number out of range");
      if (static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(Limits::max()))
        Fail(path, "number out of range");
    } else {
      if (v < static_cast<std::int64_t>(Limits::min()) ||
          v > static_cast<std::int64_t>(Limits::max()))
        Fail(path, "number out of range");
    }
    out = static_cast<T>(v);
  } else if (j.is_number_float()) {
    const double v = j.get<double>();
    if (std::trunc(v) != v) Fail(path, "expected a whole number, got a fraction");
    // A 64-bit max() rounds up to 2^digits as a double, so the upper bound is exclusive.
    if (!(v >= static_cast<double>(Limits::min()) && v < std::ldexp(1.0, Limits::digits)))
      Fail(path, "number out of range");
    out = static_cast<T>(v);
  } else {
    Fail(path, "expected a whole number, got " + KindOf(j));
  }
}

template <class T>
void Read(const RecordJson& j, T& out, const std::string& path, bool nullsRefused) {
  if constexpr (JsonRecord<T>) {
    if (!j.is_object()) Fail(path, "expected an object, got " + KindOf(j));
    std::apply(
        [&](const auto&... field) {
          (
              [&] {
                auto it = j.find(field.name);
                if (it == j.end() || (it->is_null() && !nullsRefused)) return;  // the default
                Read(*it, out.*(field.member), Join(path, field.name), nullsRefused);
              }(),
              ...);
        },
        OnestrokeRecordFields(static_cast<const T*>(nullptr)));
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) Fail(path, "expected a list, got " + KindOf(j));
    T list;
    list.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      typename T::value_type item{};
      Read(j[i], item, path + "[" + std::to_string(i) + "]", nullsRefused);
      list.push_back(std::move(item));
    }
    out = std::move(list);
  } else if constexpr (IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
    } else {
      typename T::value_type value{};
      Read(j, value, path, nullsRefused);
      out = std::move(value);
    }
  } else if constexpr (IsStringMap<T>::value) {
    if (!j.is_object()) Fail(path, "expected an object, got " + KindOf(j));
    T map;
    for (auto it = j.begin(); it != j.end(); ++it) {
      typename T::mapped_type value{};
      Read(it.value(), value, Join(path, it.key().c_str()), nullsRefused);
      map.emplace(it.key(), std::move(value));
    }
    out = std::move(map);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) Fail(path, "expected text, got " + KindOf(j));
    out = j.get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) Fail(path, "expected true or false, got " + KindOf(j));
    out = j.get<bool>();
  } else if constexpr (NamedRecordEnum<T>) {
    const RecordEnum<T> spec = OnestrokeRecordEnum(static_cast<const T*>(nullptr));
    const std::string hint = spec.hint ? std::string(" (") + spec.hint + ")" : std::string();
    if (j.is_string()) {
      const auto& name = j.template get_ref<const std::string&>();
      if (auto value = spec.parse(name)) {
        out = *value;
        return;
      }
      Fail(path, std::string("unknown ") + spec.what + " \"" + name + "\"" + hint);
    }
    if (spec.name && j.is_number_integer()) {
      std::underlying_type_t<T> raw{};
      ReadInteger(j, raw, path);
      if (spec.name(static_cast<T>(raw)).empty())
        Fail(path, std::string("unknown ") + spec.what + " " + std::to_string(raw) + hint);
      out = static_cast<T>(raw);
      return;
    }
    Fail(path, std::string("expected a ") + spec.what +
                   (spec.name ? " (a name or a number)" : " (a name)") + ", got " + KindOf(j));
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> raw{};
    ReadInteger(j, raw, path);  // enumerations travel as integers
    out = static_cast<T>(raw);
  } else if constexpr (std::is_integral_v<T>) {
    ReadInteger(j, out, path);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) Fail(path, "expected a number, got " + KindOf(j));
    const double v = j.get<double>();
    if (std::abs(v) > static_cast<double>(std::numeric_limits<T>::max()))
      Fail(path, "number out of range");
    out = static_cast<T>(v);
  } else {
    try {
      j.get_to(out);
    } catch (const nlohmann::json::exception& e) {
      Fail(path, e.what());
    }
  }
}

template <class T>
RecordJson Write(const T& value) {
  if constexpr (JsonRecord<T>) {
    RecordJson j = RecordJson::object();
    std::apply([&](const auto&... field) { ((j[field.name] = Write(value.*(field.member))), ...); },
               OnestrokeRecordFields(static_cast<const T*>(nullptr)));
    return j;
  } else if constexpr (IsVector<T>::value) {
    RecordJson j = RecordJson::array();
    for (const auto& item : value) j.push_back(Write(item));
    return j;
  } else if constexpr (IsOptional<T>::value) {
    return value ? Write(*value) : RecordJson(nullptr);
  } else if constexpr (IsStringMap<T>::value) {
    RecordJson j = RecordJson::object();
    for (const auto& [key, item] : value) j[key] = Write(item);
    return j;
  } else if constexpr (NamedRecordEnum<T>) {
    const RecordEnum<T> spec = OnestrokeRecordEnum(static_cast<const T*>(nullptr));
    if (spec.name && !spec.name(value).empty()) return RecordJson(std::string(spec.name(value)));
    return RecordJson(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_enum_v<T>) {
    return RecordJson(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_same_v<T, float>) {
    return RecordJson(ShortestDouble(value));
  } else {
    return RecordJson(value);
  }
}

}  // namespace record_json_detail

// Parses outside text: at most kRecordTextMaxBytes and kRecordTextMaxDepth levels. Errors
// name `where`.
inline RecordJson ParseRecordText(std::string_view text, std::string_view where) {
  return ParseJson(text, where, {kRecordTextMaxBytes, kRecordTextMaxDepth});
}

// What a null does for a key: keeps the field's default (remote records), or is refused as
// a value of the wrong kind (scene data that a designer writes by hand).
enum class RecordNulls { KeepDefault, Refused };

// Decodes into `out` (which should hold the defaults). Errors name `where` and the key.
template <class T>
void DecodeRecord(const RecordJson& j, T& out, std::string_view where,
                  RecordNulls nulls = RecordNulls::KeepDefault) {
  try {
    record_json_detail::Read(j, out, std::string(), nulls == RecordNulls::Refused);
  } catch (const RecordError& e) {
    throw RecordError(std::string(where) + ": " + e.what());
  }
}

// The same for a part of a document found at `path` ("shareData"): keys are named from there.
template <class T>
void DecodeRecordAt(const RecordJson& j, T& out, std::string_view where, const std::string& path,
                    RecordNulls nulls = RecordNulls::KeepDefault) {
  try {
    record_json_detail::Read(j, out, path, nulls == RecordNulls::Refused);
  } catch (const RecordError& e) {
    throw RecordError(std::string(where) + ": " + e.what());
  }
}

// The same with errors naming only the key ("key \"gate.ramSize\": ..."), for a caller that
// names the document itself.
template <class T>
void DecodeRecord(const RecordJson& j, T& out, RecordNulls nulls = RecordNulls::KeepDefault) {
  record_json_detail::Read(j, out, std::string(), nulls == RecordNulls::Refused);
}

template <class T>
RecordJson EncodeRecord(const T& value) {
  return record_json_detail::Write(value);
}

template <class T>
std::string RecordToText(const T& value) {
  return EncodeRecord(value).dump();
}

// A new record from text; empty text (or JSON null) is no record.
template <class T>
std::shared_ptr<T> RecordFromText(std::string_view text, std::string_view where) {
  if (text.empty()) return nullptr;
  const RecordJson j = ParseRecordText(text, where);
  if (j.is_null()) return nullptr;
  auto record = std::make_shared<T>();
  DecodeRecord(j, *record, where);
  return record;
}

// A record read from a file (at most `limits.maxBytes`), errors naming the file.
template <class T>
T ReadRecordFile(const std::filesystem::path& file, JsonLimits limits = {},
                 RecordNulls nulls = RecordNulls::KeepDefault) {
  T record{};
  DecodeRecord(ReadJsonFile(file, limits), record, file.string(), nulls);
  return record;
}

}  // namespace engine

// clang-format off
#define ONESTROKE_RECORD_EXPAND(x) x
#define ONESTROKE_RECORD_FE_1(M, a) M(a)
#define ONESTROKE_RECORD_FE_2(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_1(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_3(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_2(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_4(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_3(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_5(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_4(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_6(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_5(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_7(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_6(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_8(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_7(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_9(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_8(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_10(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_9(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_11(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_10(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_12(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_11(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_13(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_12(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_14(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_13(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_15(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_14(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_16(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_15(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_17(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_16(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_18(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_17(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_19(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_18(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_20(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_19(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_21(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_20(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_22(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_21(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_23(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_22(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_24(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_23(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_25(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_24(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_26(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_25(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_27(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_26(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_28(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_27(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_29(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_28(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_30(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_29(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_31(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_30(M, __VA_ARGS__))
#define ONESTROKE_RECORD_FE_32(M, a, ...) M(a), ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_FE_31(M, __VA_ARGS__))
#define ONESTROKE_RECORD_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, NAME, ...) NAME
#define ONESTROKE_RECORD_FOR_EACH(M, ...) \
  ONESTROKE_RECORD_EXPAND(ONESTROKE_RECORD_PICK(__VA_ARGS__, ONESTROKE_RECORD_FE_32, ONESTROKE_RECORD_FE_31, ONESTROKE_RECORD_FE_30, ONESTROKE_RECORD_FE_29, ONESTROKE_RECORD_FE_28, ONESTROKE_RECORD_FE_27, ONESTROKE_RECORD_FE_26, ONESTROKE_RECORD_FE_25, ONESTROKE_RECORD_FE_24, ONESTROKE_RECORD_FE_23, ONESTROKE_RECORD_FE_22, ONESTROKE_RECORD_FE_21, ONESTROKE_RECORD_FE_20, ONESTROKE_RECORD_FE_19, ONESTROKE_RECORD_FE_18, ONESTROKE_RECORD_FE_17, ONESTROKE_RECORD_FE_16, ONESTROKE_RECORD_FE_15, ONESTROKE_RECORD_FE_14, ONESTROKE_RECORD_FE_13, ONESTROKE_RECORD_FE_12, ONESTROKE_RECORD_FE_11, ONESTROKE_RECORD_FE_10, ONESTROKE_RECORD_FE_9, ONESTROKE_RECORD_FE_8, ONESTROKE_RECORD_FE_7, ONESTROKE_RECORD_FE_6, ONESTROKE_RECORD_FE_5, ONESTROKE_RECORD_FE_4, ONESTROKE_RECORD_FE_3, ONESTROKE_RECORD_FE_2, ONESTROKE_RECORD_FE_1)(M, __VA_ARGS__))
// clang-format on

#define ONESTROKE_RECORD_FIELD(f) ::engine::MakeRecordField(#f, &OnestrokeRecordType_::f)

// Lists a record's fields (up to 32), in order; use it in the record's namespace.
#define ONESTROKE_RECORD(Type, ...)                                                         \
  [[maybe_unused]] inline auto OnestrokeRecordFields(const Type*) {                         \
    using OnestrokeRecordType_ = Type;                                                      \
    return std::make_tuple(ONESTROKE_RECORD_FOR_EACH(ONESTROKE_RECORD_FIELD, __VA_ARGS__)); \
  }

// A record without fields (written as an empty object).
#define ONESTROKE_EMPTY_RECORD(Type) \
  [[maybe_unused]] inline std::tuple<> OnestrokeRecordFields(const Type*) { return {}; }

// Names an enumeration's members for records: ONESTROKE_RECORD_ENUM(Type, what, parse[, name
// [, hint]]); use it in the enumeration's namespace.
#define ONESTROKE_RECORD_ENUM(Type, ...)                                                \
  [[maybe_unused]] inline ::engine::RecordEnum<Type> OnestrokeRecordEnum(const Type*) { \
    return {__VA_ARGS__};                                                               \
  }
