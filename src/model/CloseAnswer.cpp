/*
 * Holds one save answer through a joint close: Ask gets it once, Prepare makes a requested save
 * before any window closes, and TakeOr hands the answer over a single time.
 */
#include "CloseAnswer.h"
#include "Globals.h"

#include <utility>

bool CloseAnswer::Ask(const std::function<std::optional<int>()>& ask)
{
    if (answer_)
        return true;
    answer_ = ask();
    if (answer_ == Globals::CancelAnswer) {
        answer_.reset();
        return false;
    }
    return true;
}

// The save may still be refused, and must be before any window has closed.
bool CloseAnswer::Prepare(const std::function<bool(int)>& answer)
{
    if (answer_ != Globals::SaveAnswer)
        return true;
    if (!answer(Globals::SaveAnswer))
        return false;
    answer_ = Globals::SavedAnswer;
    return true;
}

void CloseAnswer::Forget()
{
    answer_.reset();
}

std::optional<int> CloseAnswer::TakeOr(const std::function<std::optional<int>()>& ask)
{
    // std::exchange empties answer_ as it hands the value out, so a later TakeOr asks again.
    if (std::optional<int> kept = std::exchange(answer_, std::nullopt))
        return kept;
    return ask();
}
