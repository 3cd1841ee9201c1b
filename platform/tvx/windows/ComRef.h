#pragma once
// One reference on a COM interface, released when it goes.

#include <utility>

namespace tvx {

template <class Interface>
class ComRef {
public:
    ComRef() = default;
    explicit ComRef(Interface* held) : m_held(held) {}
    ~ComRef() { Reset(); }
    ComRef(ComRef&& other) noexcept : m_held(std::exchange(other.m_held, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_held = std::exchange(other.m_held, nullptr);
        }
        return *this;
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    Interface* Get() const { return m_held; }
    Interface* operator->() const { return m_held; }
    Interface& operator*() const { return *m_held; }
    explicit operator bool() const { return m_held != nullptr; }

    // For a call that hands out a reference: the one held now is released first.
    Interface** Out()
    {
        Reset();
        return &m_held;
    }
    void Reset()
    {
        if (m_held)
            std::exchange(m_held, nullptr)->Release();
    }

private:
    Interface* m_held = nullptr;
};

}  // namespace tvx
