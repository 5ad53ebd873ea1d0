// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// Why a call failed, on its way into a Result: `return fail(LinkError(...));`.
template <typename E>
struct Failed
{
    E error;
};

template <typename E>
Failed<std::decay_t<E>> fail(E &&error)
{
    return {std::forward<E>(error)};
}

// What a call across a layer boundary gives back: its value, or why it failed, in the error
// type of the layer that failed (LinkError, IniError, RecordFileError, ...). Deliberately not
// convertible to bool: ok() says which, so that no caller reads a success as "there is an
// error" or the other way round.
template <typename T, typename E>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_value(std::in_place_index<0>, std::move(value)) {}
    template <typename F>
    Result(Failed<F> failed) : m_value(std::in_place_index<1>, std::move(failed.error))
    {
    }

    bool ok() const { return m_value.index() == 0; }
    // Only when ok().
    T &value() { return std::get<0>(m_value); }
    const T &value() const { return std::get<0>(m_value); }
    T &operator*() { return value(); }
    const T &operator*() const { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    // Only when !ok().
    const E &error() const { return std::get<1>(m_value); }

private:
    std::variant<T, E> m_value;
};

// A call that gives back nothing but whether it worked: `return {};` is success.
template <typename E>
class [[nodiscard]] Result<void, E>
{
public:
    Result() = default;
    template <typename F>
    Result(Failed<F> failed) : m_error(std::in_place, std::move(failed.error))
    {
    }

    bool ok() const { return !m_error.has_value(); }
    // Only when !ok().
    const E &error() const { return m_error.value(); }

private:
    std::optional<E> m_error;
};
