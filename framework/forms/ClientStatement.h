#pragma once

namespace lumora::data {
class DataSet;
}

namespace lumora::forms {

// Recomputes the running balance EndAmount of a customer statement grouped by ClientNo: the row
// where the customer changes and every row whose Type is the opening-balance word ("期初应收", as stored or as shown)
// start the balance from their stored EndAmount; every other row's EndAmount is the balance plus
// HKAmount + FYAmount - (SKAmount + YSAmount + AdjustAmount), in money (4 decimals); the balance starts at 0. The cursor
// ends on the first row.
void CalcClientEndAmount(data::DataSet& statement);

} // namespace lumora::forms
