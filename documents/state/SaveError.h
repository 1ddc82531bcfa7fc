#pragma once

#include <QString>

#include <exception>

namespace lumora::documents {

// The sentence a failed save, approval, un-approval, reversal or deletion shows, translated:
// "保存失败！出错原因：" followed by the reason. Only a unique violation is reported as a number that
// already exists; a refusal of the document's state gives its own sentence, any other database
// failure the engine's message.
QString SaveErrorText(const std::exception& error);

} // namespace lumora::documents
