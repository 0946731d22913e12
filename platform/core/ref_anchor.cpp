#include "platform/core/ref_anchor.h"

void RefAnchor::release() noexcept {
    RefLink* link = _first;
    _first = nullptr;
    while (link) {
        RefLink* next = link->_next;
        link->_target = nullptr;
        link->_next = nullptr;
        link->_prevNext = nullptr;
        link = next;
    }
}

RefLink::RefLink(RefLink&& other) noexcept
    : _target(other._target), _next(other._next), _prevNext(other._prevNext) {
    if (_prevNext) *_prevNext = this;
    if (_next) _next->_prevNext = &_next;
    other._target = nullptr;
    other._next = nullptr;
    other._prevNext = nullptr;
}

RefLink& RefLink::operator=(const RefLink& other) noexcept {
    if (this == &other || _target == other._target) return *this;
    unlink();
    linkBeside(other);
    return *this;
}

RefLink& RefLink::operator=(RefLink&& other) noexcept {
    if (this == &other) return *this;
    unlink();
    _target = other._target;
    _next = other._next;
    _prevNext = other._prevNext;
    if (_prevNext) *_prevNext = this;
    if (_next) _next->_prevNext = &_next;
    other._target = nullptr;
    other._next = nullptr;
    other._prevNext = nullptr;
    return *this;
}

void RefLink::set(void* target, RefAnchor* anchor) noexcept {
    if (target == _target) return;
    unlink();
    if (!target) return;
    _target = target;
    _next = anchor->_first;
    if (_next) _next->_prevNext = &_next;
    _prevNext = &anchor->_first;
    anchor->_first = this;
}

void RefLink::linkBeside(const RefLink& other) noexcept {
    if (!other._target) return;
    RefLink& o = const_cast<RefLink&>(other);
    _target = o._target;
    _next = o._next;
    if (_next) _next->_prevNext = &_next;
    _prevNext = &o._next;
    o._next = this;
}

void RefLink::unlink() noexcept {
    if (!_target) return;
    *_prevNext = _next;
    if (_next) _next->_prevNext = _prevNext;
    _target = nullptr;
    _next = nullptr;
    _prevNext = nullptr;
}
