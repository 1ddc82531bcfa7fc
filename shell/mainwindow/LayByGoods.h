#pragma once

#include <QString>

#include <functional>

namespace lumora::db {
class Connection;
}

namespace lumora::shell {

// The special goods item "LayBy" that the retail queries use for lay-by sales. Creates it when the
// goods table has none, in one transaction with the next download number; returns true when it
// was created. newKey gives the new goods key.
bool EnsureLayByGoods(db::Connection& connection, const std::function<QString()>& newKey);

} // namespace lumora::shell
