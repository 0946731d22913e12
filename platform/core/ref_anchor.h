#pragma once

class RefLink;

// Embedded in every object a Ref may point at (nodes and components). It knows every reference
// to its object and empties them all when the object dies, so a reference never dangles.
// Reading a reference costs nothing beyond reading a pointer; the price is paid when a reference
// is set, copied or dropped (a few pointer writes) and when the object dies.
class RefAnchor {
public:
    RefAnchor() = default;
    // A copied object is another object: references to the original stay with the original.
    RefAnchor(const RefAnchor&) noexcept {}
    RefAnchor& operator=(const RefAnchor&) noexcept { return *this; }
    ~RefAnchor() { release(); }

    // Empties every reference to the object.
    void release() noexcept;
    bool referenced() const { return _first != nullptr; }

private:
    friend class RefLink;
    RefLink* _first = nullptr;
};

// The untyped part of a Ref: one entry of its target's doubly linked list of references.
class RefLink {
public:
    RefLink() noexcept = default;
    RefLink(const RefLink& other) noexcept { linkBeside(other); }
    // Takes the other's place in the list; the other is left empty.
    RefLink(RefLink&& other) noexcept;
    RefLink& operator=(const RefLink& other) noexcept;
    RefLink& operator=(RefLink&& other) noexcept;
    ~RefLink() { unlink(); }

protected:
    void set(void* target, RefAnchor* anchor) noexcept;
    void* _target = nullptr;

private:
    friend class RefAnchor;
    void linkBeside(const RefLink& other) noexcept;
    void unlink() noexcept;

    RefLink* _next = nullptr;
    // The field that points at this link: the anchor's _first or the previous link's _next.
    RefLink** _prevNext = nullptr;
};
