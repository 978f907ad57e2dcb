#pragma once
// Message boxes of the program: caption "Zorbith", plain text only.

#include "base/crkMessages.h"

class MessageBoxSink final : public IMessageSink
{
public:
    TMsgAnswer show(const TMsgRequest &request) override;
};
