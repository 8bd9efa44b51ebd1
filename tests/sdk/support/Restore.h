#pragma once
// Puts a process-wide hook back when the guard goes, however the test ends (a failed assertion returns early), so
// no lambda over a finished test's locals is left for the next test or the next repeat to call.
#include <utility>

// Keeps a copy of the value and writes it back.
template <class T>
class Restore {
public:
    explicit Restore(T& target) : target_(target), saved_(target) {}
    ~Restore() { target_ = std::move(saved_); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;
    // The value as it was, for a replacement that also calls it.
    const T& saved() const { return saved_; }

private:
    T& target_;
    T saved_;
};

// Runs the undo (a setter with the default value) at the end of the scope.
template <class F>
class AtExit {
public:
    explicit AtExit(F undo) : undo_(std::move(undo)) {}
    ~AtExit() { undo_(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    F undo_;
};
