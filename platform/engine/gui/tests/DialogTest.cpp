// The dialog layer: descriptions read and refused, text controls that cap
// and cut their text between characters, focus and keys, buttons and
// dialog results, modal dialogs, the mouse, and dialogs read from files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/file/VFileLimits.h"
#include "engine/file/VisFile_cl.h"
#include "engine/gui/VDialogDesc.h"
#include "engine/gui/VGUIMainContext.h"
#include "engine/gui/VGUIManager.h"
#include "engine/gui/VUtf8.h"
#include "engine/testing/VMessageCapture.h"

namespace {

// INPUT's 8-byte limit drives the capping cases. The label comes first, yet the text field takes
// the first focus. The two buttons give the OK and CANCEL results.
const char* kDialog = R"(<dialog class="VDialog" width="600" height="300" background="20 20 40 230" font="4">
  <control class="VTextLabel" id="TITLE" x="20" y="10" width="560" height="40" text="Password"/>
  <control class="VTextControl" id="INPUT" x="20" y="60" width="300" height="40" maxbytes="8"/>
  <control class="VPushButton" id="BUTTON_OK" x="20" y="120" width="120" height="40" text="OK" result="OK"/>
  <control class="VPushButton" id="BUTTON_CANCEL" x="160" y="120" width="120" height="40" text="Back"
           result="CANCEL"/>
</dialog>)";

// EXPECT rather than ASSERT lets a failed parse report its error and carry on with an empty
// description.
VDialogDesc parsed(const char* xml) {
  VDialogDesc desc;
  std::string error;
  EXPECT_TRUE(parseDialogDesc(xml, desc, error)) << error;
  return desc;
}

TEST(DialogDescription, ReadsTheDialogAndItsControls) {
  const VDialogDesc desc = parsed(kDialog);
  EXPECT_EQ(desc.className, "VDialog");
  EXPECT_EQ(desc.width, 600.0f);
  EXPECT_EQ(desc.background.a, 230);
  ASSERT_EQ(desc.items.size(), 4u);
  EXPECT_EQ(desc.items[1].id, "INPUT");
  EXPECT_EQ(desc.items[1].maxBytes, 8);
  // A control with no font of its own takes the dialog's font.
  EXPECT_EQ(desc.items[1].font, "4"); // the dialog's font
  EXPECT_EQ(desc.items[2].result, VGUIManager::ID_OK);
  EXPECT_EQ(desc.items[3].result, VGUIManager::ID_CANCEL);
  EXPECT_EQ(desc.items[0].text, "Password");
}

TEST(DialogDescription, RefusesBadDescriptionsAndSaysWhy) {
  const struct {
    const char* xml;
    const char* says;
  } cases[] = {
      {"", "not XML"},
      {"<dialog class='VDialog' width='10' height='10'>", "not XML"},
      {"<window class='VDialog' width='10' height='10'/>", "root element"},
      {"<dialog width='10' height='10'/>", "missing 'class'"},
      {"<dialog class='VDialog' height='10'/>", "missing 'width'"},
      {"<dialog class='VDialog' width='0' height='10'/>", "bad 'width'"},
      {"<dialog class='VDialog' width='nan' height='10'/>", "bad 'width'"},
      {"<dialog class='VDialog' width='1e9' height='10'/>", "bad 'width'"},
      {"<dialog class='VDialog' width='10' height='10' background='1 2 3'/>", "bad colour"},
      {"<dialog class='VDialog' width='10' height='10' background='1 2 3 256'/>", "bad colour"},
      {"<dialog class='Bad Name' width='10' height='10'/>", "bad 'class'"},
      {"<dialog class='VDialog' width='10' height='10'><button/></dialog>", "unknown element"},
      {"<dialog class='VDialog' width='10' height='10'><control class='VTextLabel' x='0' y='0' width='1' "
       "height='1'/></dialog>",
       "missing 'id'"},
      {"<dialog class='VDialog' width='10' height='10'><control class='VTextLabel' id='A' y='0' width='1' "
       "height='1'/></dialog>",
       "missing 'x'"},
      {"<dialog class='VDialog' width='10' height='10'><control class='VTextControl' id='A' x='0' y='0' "
       "width='1' height='1' maxbytes='0'/></dialog>",
       "bad 'maxbytes'"},
      {"<dialog class='VDialog' width='10' height='10'><control class='VPushButton' id='A' x='0' y='0' "
       "width='1' height='1' result='YES'/></dialog>",
       "bad 'result'"},
      {"<dialog class='VDialog' width='10' height='10'><control class='VTextLabel' id='A' x='0' y='0' "
       "width='1' height='1'/><control class='VTextLabel' id='A' x='0' y='0' width='1' height='1'/></dialog>",
       "twice"},
      {"<dialog class='VDialog' width='10' height='10'><control class='VTextLabel' id='A' x='0' y='0' "
       "width='1' height='1' text='\xC3'/></dialog>",
       "not UTF-8"},
  };
  // The className is preset to a marker so that each refusal can be checked to leave the output
  // untouched.
  for (const auto& c : cases) {
    VDialogDesc desc;
    desc.className = "kept";
    std::string error;
    EXPECT_FALSE(parseDialogDesc(c.xml, desc, error)) << c.xml;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.xml << " -> " << error;
    EXPECT_EQ(desc.className, "kept") << "a refused description changes nothing";
  }
}

TEST(DialogDescription, RefusesTooManyControlsAndTooLargeFiles) {
  std::string xml = "<dialog class='VDialog' width='10' height='10'>";
  // The loop runs to MAX_ITEMS inclusive, which makes one control more than the limit.
  for (std::size_t i = 0; i <= VDialogDesc::MAX_ITEMS; ++i)
    xml += "<control class='VTextLabel' id='L" + std::to_string(i) + "' x='0' y='0' width='1' height='1'/>";
  xml += "</dialog>";
  VDialogDesc desc;
  std::string error;
  EXPECT_FALSE(parseDialogDesc(xml, desc, error));
  EXPECT_NE(error.find("more than"), std::string::npos) << error;
  // One byte over the file size limit is refused whatever the content is.
  EXPECT_FALSE(parseDialogDesc(std::string(VDialogDesc::MAX_FILE_SIZE + 1, ' '), desc, error));
}

TEST(Utf8, CutsOnlyBetweenCharacters) {
  EXPECT_TRUE(VUtf8::isValid("abc\xC3\xA9\xE2\x82\xAC"));
  // Each bad input is a single sequence that decode refuses, so isValid fails on its first call.
  for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"})
    EXPECT_FALSE(VUtf8::isValid(bad)) << bad;
  const std::string text = "a\xC3\xA9\xE2\x82\xAC"; // a, e acute (2 bytes), euro (3 bytes)
  // With maxBytes 2, the 2-byte character would end at byte 3, so only "a" is kept; with 5, the
  // 3-byte character would end at 6 and is left out.
  EXPECT_EQ(VUtf8::prefix(text, 2), "a");
  EXPECT_EQ(VUtf8::prefix(text, 3), "a\xC3\xA9");
  EXPECT_EQ(VUtf8::prefix(text, 5), "a\xC3\xA9");
  EXPECT_EQ(VUtf8::prefix(text, 6), text);
  std::string s = text;
  // popBack removes whole characters: first the 3-byte one, then the 2-byte one; the last call on
  // an empty string leaves it empty.
  VUtf8::popBack(s);
  EXPECT_EQ(s, "a\xC3\xA9");
  VUtf8::popBack(s);
  EXPECT_EQ(s, "a");
  VUtf8::popBack(s);
  VUtf8::popBack(s);
  EXPECT_EQ(s, "");
}

// A dialog that records what it was told.
class RecordingDialog : public VDialog {
public:
  // The counters and logs let tests check each callback; the click override passes the event on to
  // VDialog so buttons still set results.
  void OnInitDialog() override { ++inits; }
  void OnValueChanged(VItemValueChangedEvent* event) override { changes.push_back(event->item->GetText()); }
  void OnItemClicked(VMenuEventDataObject* event) override {
    clicks.push_back(event->item->GetID());
    VDialog::OnItemClicked(event);
  }
  int inits = 0;
  std::vector<std::string> changes;
  std::vector<int> clicks;
};
// Registers the class as a dialog at static initialization, so a description that names
// RecordingDialog builds one.
V_REGISTER_GUI_CLASS(RecordingDialog, VGUIManager::Kind::Dialog);

class DialogHost : public ::testing::Test {
protected:
  void SetUp() override {
    host = new VGUIMainContext();
    host->SetActivate(true);
    std::string error;
    VDialogDesc desc = parsed(kDialog);
    // Swapping the class name makes the host build a RecordingDialog, so the static_cast below
    // matches the real type.
    desc.className = "RecordingDialog";
    dialog = static_cast<RecordingDialog*>(host->ShowDialog(desc, false, error));
    ASSERT_NE(dialog, nullptr) << error;
    input = static_cast<VTextControl*>(dialog->FindItem("INPUT"));
    ASSERT_NE(input, nullptr);
  }
  VWindowBase* item(const char* name) { return dialog->FindItem(name); }
  // Clicks one pixel in from the item's top-left corner so the point lies inside its rectangle.
  void click(const char* name) {
    const VRectanglef r = item(name)->GetScreenRect();
    host->handleClick(r.m_vMin.x + 1.0f, r.m_vMin.y + 1.0f);
  }

  VSmartPtr<VGUIMainContext> host;
  // The fixture holds its own reference, so the dialog stays readable after the host closes it.
  VSmartPtr<RecordingDialog> dialog;
  VTextControl* input = nullptr;
};

TEST_F(DialogHost, TheFirstFieldTakesTheFocusAndTypingReportsEachChange) {
  EXPECT_EQ(dialog->inits, 1);
  EXPECT_EQ(dialog->GetFocusItem(), input);
  EXPECT_TRUE(host->isTyping());
  host->handleText("ab");
  host->handleKey(VGUIKey::Backspace, 0);
  host->handleText("c");
  EXPECT_EQ(input->GetText(), "ac");
  // One change is reported per typed string or key: "ab" from one call, Backspace leaving "a",
  // then "ac".
  EXPECT_EQ(dialog->changes, (std::vector<std::string>{"ab", "a", "ac"}));
}

TEST_F(DialogHost, TypedTextIsCappedInBytesAndNeverSplitsACharacter) {
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"abcdefghij", "abcdefgh"},                                           // 8 bytes
      {"abcdefg\xC3\xA9", "abcdefg"},                                       // e acute would need 9
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC\xE2\x82\xAC"}, // two euros, not a half
      {"a\tb\x7F\n", "ab"},                                                 // control characters
      {"a\xC3z", "az"},                                                     // a malformed byte is skipped
  };
  // Each case starts empty and types into INPUT, whose limit is 8 bytes. Whole characters are kept
  // up to that limit, and control characters and malformed bytes are dropped.
  for (const auto& c : cases) {
    input->SetText("");
    host->handleText(c.typed);
    EXPECT_EQ(input->GetText(), c.kept) << c.typed;
  }
  // SetText applies the same cap as typing: nine bytes lose the trailing 2-byte character.
  input->SetText("abcdefg\xC3\xA9");
  EXPECT_EQ(input->GetText(), "abcdefg") << "text set from elsewhere is cut the same way";
  input->SetText("ab\xFF");
  EXPECT_EQ(input->GetText(), "ab") << "and keeps only its well-formed start";
}

TEST_F(DialogHost, TheFilterKeepsOutCharactersTheFontsCannotDraw) {
  // The filter admits code points below 0x250, so the euro sign is dropped and the e acute is
  // kept.
  input->characterFilter = [](char32_t c) { return c < 0x250; };
  host->handleText("a\xE2\x82\xAC\xC3\xA9");
  EXPECT_EQ(input->GetText(), "a\xC3\xA9");
}

TEST_F(DialogHost, TabMovesTheFocusAndEnterOnAButtonClosesWithItsResult) {
  // Tab moves the focus to the next focusable item, BUTTON_OK, and Shift+Tab moves it back.
  host->handleKey(VGUIKey::Tab, 0);
  EXPECT_EQ(dialog->GetFocusItem(), item("BUTTON_OK"));
  EXPECT_FALSE(host->isTyping());
  host->handleKey(VGUIKey::Tab, VGUIKey::Shift);
  EXPECT_EQ(dialog->GetFocusItem(), input);
  host->handleKey(VGUIKey::Tab, 0);
  // Enter on the focused OK button sets the result, but the dialog stays in the list until the
  // next tick.
  host->handleKey(VGUIKey::Enter, 0);
  EXPECT_EQ(dialog->GetDialogResult(), VGUIManager::ID_OK);
  EXPECT_EQ(host->GetDialogCount(), 1) << "closed by the next tick";
  host->OnTickFunction(1.0f / 60.0f);
  EXPECT_EQ(host->GetDialogCount(), 0);
  EXPECT_EQ(dialog->GetDialogResult(), VGUIManager::ID_OK) << "the result stays for its holder";
}

TEST_F(DialogHost, EscapeGivesTheCancelButtonsResult) {
  // Escape pressed while the text field has the focus still yields CANCEL, the result of the
  // description's cancel button.
  host->handleKey(VGUIKey::Escape, 0);
  EXPECT_EQ(dialog->GetDialogResult(), VGUIManager::ID_CANCEL);
}

TEST_F(DialogHost, ClicksFocusFieldsAndPressButtonsButNotWhileBlockedOrDisabled) {
  host->handleKey(VGUIKey::Tab, 0);
  click("INPUT");
  EXPECT_EQ(dialog->GetFocusItem(), input);
  // While mouseBlocked is set, handleClick returns before any routing.
  host->mouseBlocked = true;
  click("BUTTON_CANCEL");
  EXPECT_EQ(dialog->GetDialogResult(), 0);
  host->mouseBlocked = false;
  // A disabled button gives no result when clicked.
  item("BUTTON_CANCEL")->SetStatus(VItemStatus::Enabled, false);
  click("BUTTON_CANCEL");
  EXPECT_EQ(dialog->GetDialogResult(), 0);
  click("BUTTON_OK");
  EXPECT_EQ(dialog->GetDialogResult(), VGUIManager::ID_OK);
  // The click log holds the id that GetID gives for the button's name.
  EXPECT_EQ(dialog->clicks.back(), VGUIManager::GetID("BUTTON_OK"));
}

TEST_F(DialogHost, ADisabledDialogOrFieldTakesNoTyping) {
  // With the dialog disabled, typed text is not kept and isTyping is false.
  dialog->SetStatus(VItemStatus::Enabled, false);
  host->handleText("x");
  EXPECT_FALSE(host->isTyping());
  dialog->SetStatus(VItemStatus::Enabled, true);
  input->SetStatus(VItemStatus::Enabled, false);
  host->handleText("y");
  // A tick runs between disabling the field and the checks, which expect no text and no focus
  // item.
  host->OnTickFunction(0.0f);
  EXPECT_EQ(input->GetText(), "");
  EXPECT_EQ(dialog->GetFocusItem(), nullptr) << "a disabled field lets go of the focus";
}

TEST_F(DialogHost, AnInactiveHostTakesNoInput) {
  // Deactivating the host drops keys and text without touching the dialog.
  host->SetActivate(false);
  host->handleText("x");
  host->handleKey(VGUIKey::Escape, 0);
  EXPECT_EQ(input->GetText(), "");
  EXPECT_EQ(dialog->GetDialogResult(), 0);
  EXPECT_FALSE(host->isTyping());
}

TEST_F(DialogHost, AModalDialogTakesAllInputUntilItHasAResult) {
  std::string error;
  VSmartPtr<VDialog> modal = host->ShowDialog(parsed(kDialog), true, error);
  ASSERT_TRUE(modal);
  // Moved far away so that none of its items lie under the first dialog's buttons.
  modal->SetPosition(1000.0f, 1000.0f);
  // The first dialog comes later but the modal one keeps the keyboard.
  VDialogDesc other = parsed(kDialog);
  // A non-modal dialog shown after the modal one still leaves the keyboard with the modal one.
  VSmartPtr<VDialog> later = host->ShowDialog(other, false, error);
  EXPECT_EQ(host->GetFocusDialog(), modal.GetPtr());
  host->handleText("pw");
  EXPECT_EQ(modal->FindItem("INPUT")->GetText(), "pw");
  EXPECT_EQ(input->GetText(), "");
  click("BUTTON_OK"); // on the first dialog: taken by the modal one, which has no item there
  EXPECT_EQ(dialog->GetDialogResult(), 0);
  host->handleKey(VGUIKey::Escape, 0);
  // The tick closes the modal dialog, leaving the first dialog and the later one, and the focus
  // passes to the later one as the front dialog.
  host->OnTickFunction(0.0f);
  EXPECT_EQ(modal->GetDialogResult(), VGUIManager::ID_CANCEL);
  EXPECT_EQ(host->GetDialogCount(), 2);
  EXPECT_EQ(host->GetFocusDialog(), later.GetPtr());
}

TEST(DialogHostFiles, ShowsADialogFromItsFileAndRefusesBadOnesWithAWarning) {
  namespace fs = std::filesystem;
  // mkdtemp makes a fresh directory for each run.
  std::string tmpl = (fs::temp_directory_path() / "dialogs-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  const fs::path root = tmpl;
  std::ofstream(root / "good.xml") << kDialog;
  // bad.xml fails parsing, unknown.xml names no registered dialog class, and badcontrol.xml uses a
  // dialog class as a control; each must fail with its own warning.
  std::ofstream(root / "bad.xml") << "<dialog class='VDialog' width='1' height='1'><control/></dialog>";
  std::ofstream(root / "unknown.xml") << "<dialog class='NoSuchDialog' width='1' height='1'/>";
  std::ofstream(root / "badcontrol.xml")
      << "<dialog class='VDialog' width='1' height='1'><control class='VDialog' id='A' x='0' y='0' width='1' "
         "height='1'/></dialog>";
  Vision::File.AddDataDirectory(root.c_str());
  {
    VMessageCapture capture;
    VSmartPtr<VGUIMainContext> host = new VGUIMainContext();
    host->SetActivate(true);
    EXPECT_NE(host->ShowDialog("good.xml"), nullptr);
    EXPECT_EQ(host->ShowDialog("missing.xml"), nullptr);
    EXPECT_TRUE(capture.saw("Dialog 'missing.xml' not found"));
    EXPECT_EQ(host->ShowDialog("bad.xml"), nullptr);
    EXPECT_TRUE(capture.saw("Dialog 'bad.xml' refused: control: missing 'class'"));
    EXPECT_EQ(host->ShowDialogModal("unknown.xml"), nullptr);
    EXPECT_TRUE(capture.saw("'NoSuchDialog' is no dialog class"));
    EXPECT_EQ(host->ShowDialog("badcontrol.xml"), nullptr);
    EXPECT_TRUE(capture.saw("no control class"));
    // A good dialog followed by zeros beyond the size of a dialog file is
    // refused before any of it is read.
    std::ofstream(root / "padded.xml") << kDialog;
    // Padding past the Dialog file limit must be refused from the size alone, which the unchanged
    // byte counter shows.
    fs::resize_file(root / "padded.xml", std::uintmax_t(VFileLimits::Dialog) + 1);
    const std::int64_t before = Vision::File.GetBytesRead();
    EXPECT_EQ(host->ShowDialog("padded.xml"), nullptr);
    EXPECT_EQ(Vision::File.GetBytesRead(), before);
    EXPECT_TRUE(
        capture.saw("Dialog 'padded.xml' cannot be read (1048577 bytes, more than the limit of 1 MiB)"));
    // Only good.xml was shown.
    EXPECT_EQ(host->GetDialogCount(), 1);
  }
  // The data directory is removed before the temporary files are deleted.
  Vision::File.RemoveDataDirectory(root.c_str());
  fs::remove_all(root);
}

TEST(DialogIds, NamesKeepTheirIds) {
  EXPECT_EQ(VGUIManager::GetID("OK"), VGUIManager::ID_OK);
  EXPECT_EQ(VGUIManager::GetID("CANCEL"), VGUIManager::ID_CANCEL);
  EXPECT_EQ(VGUIManager::GetID(""), 0);
  // Names first seen here get new ids: the same name repeats its id, and another name gets a
  // different one.
  const int a = VGUIManager::GetID("SOME_NAME");
  EXPECT_EQ(VGUIManager::GetID("SOME_NAME"), a);
  EXPECT_NE(VGUIManager::GetID("OTHER_NAME"), a);
}

} // namespace
