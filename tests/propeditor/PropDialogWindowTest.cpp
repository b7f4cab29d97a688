// The editor window: its controls, opening, menus, the question before closing
// and closing with its diagram window.
#include "PropEditorTestSupport.h"

#include <gtest/gtest.h>

using namespace PropEditorTest;

TEST(PropDialogWindow, OpensOnTheMainWindowsPropeller)
{
    Fixture f;
    MainWindow* w = OpenWindow(f.data, f.alpha);
    ASSERT_EQ(w->prop->id, f.alpha);
    PropDialog* e = OpenEditor(w, f.alpha);
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->prop, w->prop.get());
    EXPECT_EQ(e->db, w->db.get());
    EXPECT_EQ(e->Combo->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(e->EditF[0]->text(), QStringLiteral("254"));
    EXPECT_EQ(e->EditF[2]->text(), QStringLiteral("17.8"));
    EXPECT_EQ(e->PopupProfile->currentText(), QStringLiteral("Foil"));
    ASSERT_TRUE(Loaded(e));
    EXPECT_FALSE(e->PushB[2]->isEnabled());
}
