// Objects, components with owners, and the indexed entries of list controls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A component belongs to its owner, which destroys it. Owned components are kept in the order
// they were created.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string Name;
    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }

protected:
    // Destroys the owned components, last created first.
    void DestroyComponents();
    // Destroys one owned component now.
    void DestroyComponent(TComponent* component);

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

// Indexed texts. Reading entry i is defined for 0 <= i < Count(); writing entry p for
// 0 <= p <= Count(), where p == Count() appends. Any other index raises EStringListError.
class TStrings {
public:
    virtual ~TStrings() = default;
    virtual int Count() const = 0;
    virtual std::string Get(int Index) const = 0;
    virtual void Put(int Index, const std::string& S) = 0;
    std::string operator[](int Index) const { return Get(Index); }

protected:
    [[noreturn]] static void Error(int Index);
};

// Told by a list's entries what changed, so a view can redraw just that.
class TListChangeSink {
public:
    virtual void RowsReplaced(int first, int count) = 0;
    virtual void RowsInserted(int first, int count) = 0;
    virtual void RowsReset() = 0;

protected:
    ~TListChangeSink() = default;
};

// The entries of a list control, held as byte strings. Their bytes stand one after another in
// one pool, so that a hundred thousand entries cost little more than their bytes.
class TListStrings final : public TStrings {
public:
    explicit TListStrings(TListChangeSink& sink) : sink_(sink) {}

    int Count() const override { return static_cast<int>(spans_.size()); }
    std::string Get(int Index) const override;
    // Replaces entry Index, or appends when Index == Count(). Raises EOutOfResources when the
    // list cannot take another entry.
    void Put(int Index, const std::string& S) override;
    // Replaces all entries at once (a new reading of a directory).
    void Assign(std::vector<std::string> items);
    void Clear() { Assign({}); }

    // Most entries the list accepts; an append beyond it is refused.
    void SetCapacity(int capacity) { capacity_ = capacity; }

private:
    // Where an entry's bytes stand in the pool.
    struct Span {
        std::size_t Start;
        std::size_t Length;
    };
    // Writes entry Index (Count() appends) and only then tells of it; the pool is untouched when
    // its growth fails.
    void Write(std::size_t index, const std::string& s);
    // Packs the pool once the bytes of replaced entries outweigh the live ones.
    void Pack();

    TListChangeSink& sink_;
    std::string pool_;
    std::vector<Span> spans_;
    std::size_t unused_ = 0; // bytes in the pool that no entry holds
    int capacity_ = INT32_MAX;
};
