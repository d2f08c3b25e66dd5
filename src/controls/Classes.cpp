/*
 * Keeps two kinds of lists: the components an owner has to destroy, and the texts of a list
 * control. A component enters its owner's list when constructed and leaves it when destroyed. A
 * change to the texts is made first and then reported to the sink, which can therefore read the
 * new state.
 */
#include "Classes.h"

#include "SysUtils.h"

#include <algorithm>
#include <new>

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    // Owned components must go while components_ still exists, since their destructors erase
    // themselves from it.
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

const std::string& TListStrings::Get(int Index) const {
    if (Index < 0 || Index >= Count()) Error(Index);
    return items_[static_cast<std::size_t>(Index)];
}

void TListStrings::Put(int Index, const std::string& S) {
    if (Index < 0 || Index > Count()) Error(Index);
    // Decided before push_back, which raises Count(). With 3 entries, index 3 appends, 2 replaces
    // and 4 has already raised.
    const bool append = Index == Count();
    if (append && Count() >= capacity_) throw EOutOfResources(SInsertLineError);
    try {
        // A failed copy leaves the entry as it was.
        if (append)
            items_.push_back(S);
        else
            items_[static_cast<std::size_t>(Index)] = S;
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(SInsertLineError);
    }
    if (append)
        sink_.RowsInserted(Index, 1);
    else
        sink_.RowsReplaced(Index, 1);
}

void TListStrings::Assign(std::vector<std::string> items) {
    items_ = std::move(items);
    sink_.RowsReset();
}
