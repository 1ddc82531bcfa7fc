#pragma once

namespace lumora::documents {

// The kind of master record a header control looks up: the Tag property of the control and of its
// "..." button (the numbers are the controls' Tags, kept as stored layouts know them).
enum class LookupTag {
    None = 0,
    Supplier = 1,
    Client = 2,
    Store = 3,
    Account = 4,
    Department = 5,
    Salesman = 6,
    OutStore = 7, // the issuing warehouse of a transfer
    InStore = 8,  // the receiving warehouse of a transfer
    Employee = 60,
};

} // namespace lumora::documents
