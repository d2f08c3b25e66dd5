/*
 * Keeps the ownership tree of components and holds list entries as spans into one byte pool. A
 * component joins its owner's list when constructed and leaves it when destroyed, which is what
 * ends the owner's destroying loop. Put and Assign finish changing pool and spans before they call
 * the sink, so a view reading back finds the new entries.
 */
#include "Classes.h"

#include "SysUtils.h"

#include <algorithm>
#include <new>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    // Runs while components_ still exists, since each child's destructor erases itself from it.
    DestroyComponents();
    if (owner_) std::erase(owner_->components_, this);
}

void TComponent::DestroyComponents() {
    while (!components_.empty())
        DestroyComponent(components_.back());
}

void TComponent::DestroyComponent(TComponent* component) {
    delete component; // its destructor takes it off our list
}

void TStrings::Error(int Index) {
    throw EStringListError(Format(SListIndexError, Index));
}

std::string TListStrings::Get(int Index) const {
    if (Index < 0 || Index >= Count()) Error(Index);
    const Span& span = spans_[static_cast<std::size_t>(Index)];
    return pool_.substr(span.Start, span.Length);
}

void TListStrings::Put(int Index, const std::string& S) {
    if (Index < 0 || Index > Count()) Error(Index);
    // Settled before Write raises Count(): with 3 entries, Index 3 appends, but afterwards it
    // would pass for a replacement.
    const bool append = Index == Count();
    if (append && Count() >= capacity_) throw EOutOfResources(SInsertLineError);
    try {
        // A failed copy leaves the entry as it was.
        Write(static_cast<std::size_t>(Index), S);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(SInsertLineError);
    }
    if (append)
        sink_.RowsInserted(Index, 1);
    else
        sink_.RowsReplaced(Index, 1);
}

void TListStrings::Write(std::size_t index, const std::string& s) {
    if (index < spans_.size() && s.size() <= spans_[index].Length) {
        // In the old entry's place: what it leaves over is unused.
        Span& span = spans_[index];
        // Ten bytes replaced by four keep their Start and add six to unused_.
        pool_.replace(span.Start, s.size(), s);
        unused_ += span.Length - s.size();
        span.Length = s.size();
    } else {
        // At the pool's end; a growth that fails takes back what it began.
        const Span span{pool_.size(), s.size()};
        if (index == spans_.size()) {
            spans_.push_back(span);
            try {
                pool_ += s;
            } catch (...) {
                spans_.pop_back();
                throw;
            }
        } else {
            // The pool grows before the span moves, so a throw here leaves the old entry readable.
            pool_ += s;
            unused_ += spans_[index].Length;
            spans_[index] = span;
        }
    }
    // With 100 bytes in the pool, 51 unused ones trigger packing and 50 do not.
    if (unused_ > pool_.size() / 2) Pack();
}

void TListStrings::Pack() {
    try {
        std::string packed;
        // Reserving all live bytes before any Start changes means the appends below cannot fail
        // halfway.
        packed.reserve(pool_.size() - unused_);
        for (Span& span : spans_) {
            const std::size_t start = packed.size();
            packed.append(pool_, span.Start, span.Length);
            span.Start = start;
        }
        pool_ = std::move(packed);
        unused_ = 0;
    } catch (const std::bad_alloc&) {
        // Left unpacked: the entries stand where they were.
    }
}

void TListStrings::Assign(std::vector<std::string> items) {
    // Pool and spans are built aside, so running out of memory leaves the old entries in place.
    std::size_t bytes = 0;
    for (const auto& item : items)
        bytes += item.size();
    std::string pool;
    pool.reserve(bytes);
    std::vector<Span> spans;
    spans.reserve(items.size());
    for (const auto& item : items) {
        spans.push_back({pool.size(), item.size()});
        pool += item;
    }
    items = {};
    pool_ = std::move(pool);
    spans_ = std::move(spans);
    unused_ = 0;
    sink_.RowsReset();
}
