#pragma once

// A shared data object authored once and referred to by many components (steering behaviours,
// for example). Assets are owned by the asset store that loads them and outlive every scene.
class DataAsset {
public:
    virtual ~DataAsset() = default;
};
