#include "RecordNews.h"

#include <algorithm>
#include <vector>

namespace {

// Every listener, in the order it began to listen; windows live on one thread.
std::vector<RecordNews*>& listeners()
{
    static std::vector<RecordNews*> all;
    return all;
}

} // namespace

RecordNews::~RecordNews()
{
    Stop();
}

// The file is told by what the path leads to when the window opens it: two paths
// or a link to one file are one file, and a file put in its place later is another.
void RecordNews::Listen(const QString& path, Receiver receiver)
{
    Stop();
    file_ = HeldFiles::Identify(path);
    if (!file_)
        return;
    receiver_ = std::move(receiver);
    listeners().push_back(this);
}

void RecordNews::Stop()
{
    auto& all = listeners();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    file_.reset();
    receiver_ = nullptr;
}

// A window that hears the news may stop listening meanwhile (it closes): each is
// looked for again before it is told.
void RecordNews::Tell(const Item& item) const
{
    if (!file_)
        return;
    std::vector<RecordNews*> others;
    for (RecordNews* listener : listeners())
        if (listener != this && listener->file_ == file_)
            others.push_back(listener);
    for (RecordNews* listener : others) {
        const auto& all = listeners();
        if (std::find(all.begin(), all.end(), listener) != all.end() && listener->receiver_)
            listener->receiver_(item);
    }
}

int RecordNews::Others() const
{
    if (!file_)
        return 0;
    return int(std::count_if(listeners().begin(), listeners().end(),
                             [this](const RecordNews* l) { return l != this && l->file_ == file_; }));
}
