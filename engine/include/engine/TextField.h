// TextField: a single-line text entry over the platform's text input.
//
// A tap inside the field starts editing: the field takes the focus and the platform's text
// input is switched on. Typed text arrives through TextInputDispatcher (the host forwards
// its text and editing-key events there). The text never holds more than the maximum
// length in characters (UTF-8 aware), invalid UTF-8 and control characters are dropped, and
// an empty field shows its placeholder in its own size and colour.
#pragma once

#include <string>
#include <vector>

#include "engine/Control.h"

namespace engine {

class Label;
class TextField;

// Told about a field's editing; every function is optional. A delegate that is destroyed
// is forgotten by its fields.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate();
  virtual void onEditingBegan(TextField* field) {}
  virtual void onTextChanged(TextField* field, const std::string& text) {}
  virtual void onReturn(TextField* field) {}
  virtual void onEditingEnded(TextField* field) {}

 protected:
  TextFieldDelegate() = default;
  TextFieldDelegate(const TextFieldDelegate&) {}
  TextFieldDelegate& operator=(const TextFieldDelegate&) { return *this; }

 private:
  friend class TextField;
  std::vector<WeakPtr<TextField>> m_fields;
};

class TextField : public Control {
 public:
  static constexpr float kDefaultFontSize = 12;
  static constexpr const char* kDefaultFontName = "Helvetica";
  // Space between the frame's left edge and the text.
  static constexpr float kTextInset = 4;

  // A field of `size` on a 9-slice background made from a sheet frame or, failing that, an
  // image file of that name; an empty name means no background. Null (and a logged
  // error) when the background cannot be found.
  static RefPtr<TextField> create(Size size, const std::string& backgroundFrameOrFile);
  // A field on any background node (may be null).
  static RefPtr<TextField> create(Size size, Node* background);

  // Replaces the text (cut to the maximum length; invalid bytes dropped); not reported to
  // the delegate.
  void setText(const std::string& utf8);
  const std::string& getText() const { return m_text; }
  // Characters (not bytes) in the text.
  size_t getTextLength() const;

  void setFont(const std::string& fontName, float fontSize);
  void setFontSize(float size);
  void setFontColor(Color3B color);
  void setPlaceholder(const std::string& utf8);
  const std::string& getPlaceholder() const { return m_placeholder; }
  void setPlaceholderFont(const std::string& fontName, float fontSize);
  void setPlaceholderFontSize(float size);
  void setPlaceholderFontColor(Color3B color);
  // In characters; 0 or less means no limit. A shorter limit cuts the current text.
  void setMaxLength(int characters);
  int getMaxLength() const { return m_maxLength; }
  // Not owned.
  void setDelegate(TextFieldDelegate* delegate);
  TextFieldDelegate* getDelegate() const { return m_delegate; }
  void setFieldSize(Size size);

  // Takes the focus and switches text input on; false when the field cannot edit now.
  bool beginEditing();
  // Gives the focus up (no effect when not editing).
  void endEditing();
  bool isEditing() const;

  // Typing, as the text input dispatcher delivers it while the field has the focus.
  // Inserts as many whole characters as fit; returns how many were inserted.
  size_t insertText(const std::string& utf8);
  // Removes the last character.
  void deleteBackward();
  // The return key: tells the delegate, then ends editing.
  void pressReturn();

  // Whether the placeholder (rather than the text) is showing.
  bool isShowingPlaceholder() const;
  Label* getTextLabel() const { return m_textLabel.get(); }
  Label* getPlaceholderLabel() const { return m_placeholderLabel.get(); }

  void onExit() override;
  void visit(Renderer& renderer, const DrawContext& parent) override;

  bool onTouchBegan(Touch* touch) override;
  void onTouchEnded(Touch* touch) override;
  void onTouchCancelled(Touch* touch) override;

 protected:
  TextField() = default;
  ~TextField() override;

 private:
  friend class TextInputDispatcher;
  friend class TextFieldDelegate;
  void layout();
  void refreshLabels();
  void notifyChanged();
  // Called by the dispatcher when the focus moves away.
  void focusLost();

  RefPtr<Node> m_background;
  RefPtr<Label> m_textLabel, m_placeholderLabel;
  std::string m_text, m_placeholder;
  std::string m_fontName = kDefaultFontName, m_placeholderFontName = kDefaultFontName;
  float m_fontSize = kDefaultFontSize, m_placeholderFontSize = kDefaultFontSize;
  Color3B m_fontColor = Color3B::white(), m_placeholderColor{166, 166, 166};
  int m_maxLength = 0;
  TextFieldDelegate* m_delegate = nullptr;
  WeakPtr<Touch> m_tapTouch;
};

// Routes the platform's text input to the focused field. The host calls handleTextInput
// and handleKey (through the touch dispatcher's input receiver).
class TextInputDispatcher {
 public:
  static TextInputDispatcher& getInstance();

  // Text typed (UTF-8) goes to the focused field, if any.
  void handleTextInput(const char* utf8);
  // SDL key codes: backspace deletes, return (and keypad enter) presses return.
  void handleKey(int sdlKeyCode);

  TextField* getFocusedField() const { return m_focused.get(); }
  // Moves the focus (null clears it); switches the platform's text input on or off.
  void setFocusedField(TextField* field);
  // Clears the focus without telling anyone (tests, shutdown).
  void reset();

 private:
  TextInputDispatcher() = default;
  WeakPtr<TextField> m_focused;
};

// UTF-8 helpers the field uses, public for tests and callers that count characters.
namespace utf8 {
// Characters in a valid UTF-8 string.
size_t length(const std::string& text);
// The valid characters of `text`, leaving out invalid sequences and control characters.
std::string sanitize(const std::string& text);
// The first `characters` characters of a valid UTF-8 string.
std::string prefix(const std::string& text, size_t characters);
// `text` without its last character.
std::string dropLast(const std::string& text);
}  // namespace utf8

}  // namespace engine
