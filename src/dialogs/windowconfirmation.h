#pragma once

#include "framework/window.h"

namespace fw {
class PushButton;
class StaticText;
}

// The modal yes/no question. Protocol for callers:
//   Globals::ConfirmationEffacement = false;
//   auto& w = fw::Shared<WindowConfirmation>();
//   w.StaticTextMessage->SetText(question);
//   w.ShowModal();
//   if (Globals::ConfirmationEffacement) ... // "OUI"
class WindowConfirmation : public fw::Window {
    Q_OBJECT
public:
    WindowConfirmation();

    fw::PushButton* PushButton1 = nullptr;       // "NON", the default button
    fw::PushButton* PushButton2 = nullptr;       // "OUI"
    fw::StaticText* StaticTextMessage = nullptr; // the question

    void PushButton1_Action();
    void PushButton2_Action();
    void StaticTextMessage_Open();
    void LocalisationWindowConfirmation();

protected:
    void Layout() override;
    void CreateControls() override;
};
