#pragma once

#include "framework/window.h"

namespace fw {
class TabPanel;
class EditField;
class StaticText;
class PopupMenu;
class PushButton;
}

// The preferences dialog: interface language and font size. Both change the
// shared settings at once; OK writes the preferences file and closes.
class WPreferences : public fw::Window {
    Q_OBJECT
public:
    WPreferences();

    fw::TabPanel* TabPanelPrefs = nullptr;
    fw::EditField* EditFieldTaillePolice = nullptr;
    fw::StaticText* StaticTextTaillePolice = nullptr;
    fw::PopupMenu* PopupMenu1 = nullptr;
    fw::PushButton* PushButton1 = nullptr;

    void EditFieldTaillePolice_Open();
    void EditFieldTaillePolice_TextChange();
    void PopupMenu1_Open();
    void PopupMenu1_Change();
    void PushButton1_Action();
    void Event_Open();
    void LocalisationWPreferences();

protected:
    void Layout() override;
    void CreateControls() override;
};
