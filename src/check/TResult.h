// What a step of the checker that can fail gives back: its value, or why it failed, in words for
// the person who runs the checker (UTF-8), which the caller says as it says its other messages.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

// Why a step failed: it makes a result that holds no value.
struct TFailure {
  std::string Why;
};

template <typename T>
class TResult {
 public:
  template <typename TValue, typename = std::enable_if_t<std::is_convertible_v<TValue&&, T>>>
  TResult(TValue&& value) : Value(std::forward<TValue>(value)) {}
  TResult(TFailure failure) : Failure(std::move(failure.Why)) {}

  // Whether the step gave its value.
  explicit operator bool() const { return Value.has_value(); }
  // The value, of a result that has one.
  T& operator*() { return *Value; }
  const T& operator*() const { return *Value; }
  T* operator->() { return &*Value; }
  // Why the step failed; "" when it gave its value.
  const std::string& Why() const { return Failure; }

 private:
  std::optional<T> Value;
  std::string Failure;
};
