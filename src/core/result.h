#pragma once

#include <utility>
#include <variant>

namespace quarry {

// A value or an error, for fallible operations that cross module boundaries.
// C++20 has no std::expected; this is the small subset the engine needs.
template <typename E> struct Unexpected {
    E error;
};

template <typename E> Unexpected<E> unexpected(E error) { return {std::move(error)}; }

template <typename T, typename E> class Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Unexpected<E> failure) : m_state(std::in_place_index<1>, std::move(failure.error)) {}

    bool hasValue() const { return m_state.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const E& error() const { return std::get<1>(m_state); }

    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

private:
    std::variant<T, E> m_state;
};

} // namespace quarry
