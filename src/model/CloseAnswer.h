#pragma once
#include <functional>
#include <optional>

// An editor's answer to "Save changes?" (Globals::AskSave's codes), asked while
// several windows close together and kept for the editor's own close, which then
// asks nothing.
class CloseAnswer {
public:
    // ask gives the answer, or nothing when there is nothing to ask about. Asks
    // unless an answer is kept; false for Cancel, which is not kept.
    bool Ask(const std::function<std::optional<int>()>& ask);
    // A save asked for is made now, through answer; false when it failed.
    bool Prepare(const std::function<bool(int)>& answer);
    void Forget();
    // The kept answer, handed over once; without one, what ask gives.
    std::optional<int> TakeOr(const std::function<std::optional<int>()>& ask);

private:
    std::optional<int> answer_;
};
