#pragma once

namespace lumora {

// Makes every hash table made from now on hash with Qt's unsalted functions. Qt 6.4's salted hash
// of a text takes an AES path on processors that have AES, and that path mixes SSE and AVX code:
// on the virtual Intel Xeon the benchmarks run on, a short key (a goods number, a field name) costs
// about 120 ns to hash instead of 8, and the postings, the datasets and the statement caches hash
// such keys for every line and value. The tables hold the codes, names and statements of the program's own
// database and windows, so the protection against crafted colliding keys that a random seed buys
// is not needed. Each program calls this first thing in main().
void UseUnsaltedHashes();

} // namespace lumora
