// TextField: editing, the length limit in characters, placeholder, delegate and text focus.
#include "engine/TextField.h"

#include <SDL.h>

#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrame.h"

namespace engine {

// --- UTF-8 ---

namespace utf8 {
namespace {

// Bytes of the form 10xxxxxx, 0x80 to 0xBF, never start a character.
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed character at `pos` (code point in `cp`), or 0 when the
// bytes there are not one: overlong forms, surrogates and values past U+10FFFF are refused.
size_t decode(const std::string& s, size_t pos, uint32_t& cp) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = at(pos);
  size_t count;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // Leads C0 and C1 are left out because they could only begin overlong forms of ASCII.
    count = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    count = 3;
    cp = lead & 0x0F;
    // A lower second byte would spell a value below U+0800, which fits in two bytes.
    if (lead == 0xE0) lo = 0xA0;
    // From A0 on, the value would be a surrogate, U+D800 to U+DFFF.
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    count = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A character cut off by the end of the string is refused before its missing bytes are read.
  if (pos + count > s.size()) return 0;
  if (at(pos + 1) < lo || at(pos + 1) > hi) return 0;
  for (size_t i = 1; i < count; ++i) {
    if (!isContinuation(at(pos + i))) return 0;
    // Each further byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    cp = (cp << 6) | (at(pos + i) & 0x3F);
  }
  return count;
}

// Covers tab and line breaks too, so sanitized text is always a single line.
bool isControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

// Counts the bytes that start a character, which is right only for well-formed text, so callers
// sanitize first.
size_t length(const std::string& text) {
  size_t count = 0;
  for (unsigned char byte : text)
    if (!isContinuation(byte)) ++count;
  return count;
}

std::string sanitize(const std::string& text) {
  std::string clean;
  clean.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    uint32_t cp = 0;
    const size_t n = decode(text, pos, cp);
    if (n == 0) {
      // Only one byte is skipped, so a good character right after a bad byte is still found.
      ++pos;
      continue;
    }
    if (!isControl(cp)) clean.append(text, pos, n);
    pos += n;
  }
  return clean;
}

std::string prefix(const std::string& text, size_t characters) {
  size_t pos = 0;
  for (size_t seen = 0; pos < text.size(); ++pos) {
    // Stops at the start of the first character too many: for "aéb" and 2 that is the "b" at byte
    // 3. Shorter text is returned whole.
    if (!isContinuation(static_cast<unsigned char>(text[pos])) && seen++ == characters) break;
  }
  return text.substr(0, pos);
}

std::string dropLast(const std::string& text) {
  if (text.empty()) return text;
  // Walks back from the last byte to the start of its character, so "é" goes as a whole, not by
  // half.
  size_t pos = text.size() - 1;
  while (pos > 0 && isContinuation(static_cast<unsigned char>(text[pos]))) --pos;
  return text.substr(0, pos);
}

}  // namespace utf8

// --- delegate ---

TextFieldDelegate::~TextFieldDelegate() {
  // A field may have gone or moved to another delegate since it was listed, so only those still
  // pointing here are cleared.
  for (auto& weak : m_fields)
    if (TextField* field = weak.get(); field && field->m_delegate == this) field->m_delegate = nullptr;
}

// --- field ---

namespace {

// Keeps a field alive across a delegate call that may remove it from the tree.
RefPtr<Ref> hold(TextField* field) { return field->referenceCount() > 0 ? RefPtr<Ref>(field) : RefPtr<Ref>(); }

RefPtr<Node> backgroundNamed(const std::string& name) {
  // A sprite frame of that name takes precedence over an image file.
  if (SpriteFrameCache::getInstance().hasFrame(name)) return Scale9Sprite::createWithSpriteFrameName(name);
  return Scale9Sprite::create(name);
}

}  // namespace

RefPtr<TextField> TextField::create(Size size, const std::string& backgroundFrameOrFile) {
  RefPtr<Node> background;
  if (!backgroundFrameOrFile.empty()) {
    background = backgroundNamed(backgroundFrameOrFile);
    if (!background) {
      LOG_ERROR("TextField: no frame or image '%s' for the background", backgroundFrameOrFile.c_str());
      return nullptr;
    }
  }
  return create(size, background);
}

RefPtr<TextField> TextField::create(Size size, Node* background) {
  RefPtr<TextField> field(new TextField());
  field->m_textLabel = Label::createWithSystemFont("", field->m_fontName, field->m_fontSize);
  field->m_placeholderLabel = Label::createWithSystemFont("", field->m_placeholderFontName, field->m_placeholderFontSize);
  // Both labels must exist from here on, as layout and refreshLabels use them without a test.
  if (!field->m_textLabel || !field->m_placeholderLabel) {
    LOG_ERROR("TextField: font '%s' unavailable; the field cannot show text", field->m_fontName.c_str());
    return nullptr;
  }
  field->m_background = background;
  if (background) field->addChild(background, -1);
  field->addChild(field->m_textLabel, 1);
  field->addChild(field->m_placeholderLabel, 1);
  field->setFieldSize(size);
  field->refreshLabels();
  return field;
}

TextField::~TextField() {
  // Takes this field off the delegate's list, along with entries whose field is already gone.
  if (m_delegate) std::erase_if(m_delegate->m_fields, [&](const auto& w) { return w.get() == this || !w.get(); });
}

void TextField::setFieldSize(Size size) {
  setContentSize(size);
  layout();
}

void TextField::layout() {
  const Size size = getContentSize();
  if (m_background) {
    if (auto* nine = dynamic_cast<Scale9Sprite*>(m_background.get())) nine->setPreferredSize(size);
    else m_background->setContentSize(size);
    m_background->setAnchorPoint({0, 0});
    m_background->setPosition({0, 0});
  }
  for (Label* label : {m_textLabel.get(), m_placeholderLabel.get()}) {
    label->setAnchorPoint({0, 0.5f});
    label->setPosition({kTextInset, size.height / 2});
  }
}

// Brings both labels in line with the stored strings and colours. Exactly one is visible: the
// placeholder while the text is empty, the text otherwise.
void TextField::refreshLabels() {
  m_textLabel->setString(m_text);
  m_textLabel->setTextColor(m_fontColor);
  m_placeholderLabel->setString(m_placeholder);
  m_placeholderLabel->setTextColor(m_placeholderColor);
  m_textLabel->setVisible(!m_text.empty());
  m_placeholderLabel->setVisible(m_text.empty());
}

bool TextField::isShowingPlaceholder() const { return m_text.empty(); }

// Does not tell the delegate, so a delegate may correct the text from onTextChanged without being
// called again.
void TextField::setText(const std::string& text) {
  std::string clean = utf8::sanitize(text);
  // The limit counts characters, not bytes, and is applied after sanitizing so that dropped bytes
  // take up no room. A limit of 0 or less means none.
  if (m_maxLength > 0 && utf8::length(clean) > static_cast<size_t>(m_maxLength))
    clean = utf8::prefix(clean, static_cast<size_t>(m_maxLength));
  m_text = std::move(clean);
  refreshLabels();
}

size_t TextField::getTextLength() const { return utf8::length(m_text); }

void TextField::setFont(const std::string& fontName, float fontSize) {
  m_fontName = fontName;
  m_textLabel->setFontName(fontName);
  setFontSize(fontSize);
}

void TextField::setFontSize(float size) {
  m_fontSize = size;
  m_textLabel->setFontSize(size);
}

void TextField::setFontColor(Color3B color) {
  m_fontColor = color;
  refreshLabels();
}

void TextField::setPlaceholder(const std::string& text) {
  m_placeholder = utf8::sanitize(text);
  refreshLabels();
}

void TextField::setPlaceholderFont(const std::string& fontName, float fontSize) {
  m_placeholderFontName = fontName;
  m_placeholderLabel->setFontName(fontName);
  setPlaceholderFontSize(fontSize);
}

void TextField::setPlaceholderFontSize(float size) {
  m_placeholderFontSize = size;
  m_placeholderLabel->setFontSize(size);
}

void TextField::setPlaceholderFontColor(Color3B color) {
  m_placeholderColor = color;
  refreshLabels();
}

void TextField::setMaxLength(int characters) {
  m_maxLength = characters;
  // Sets the text again so that a lower limit trims what is already there.
  setText(m_text);
}

void TextField::setDelegate(TextFieldDelegate* delegate) {
  // Leaving the old list first means setting the same delegate twice still lists the field once.
  if (m_delegate) std::erase_if(m_delegate->m_fields, [&](const auto& w) { return w.get() == this || !w.get(); });
  m_delegate = delegate;
  if (delegate) delegate->m_fields.emplace_back(this);
}

// --- editing ---

bool TextField::isEditing() const { return TextInputDispatcher::getInstance().getFocusedField() == this; }

bool TextField::beginEditing() {
  if (isEditing()) return true;
  if (!isEnabled() || !isRunning()) return false;
  // The delegates called below, the previous field's included, may remove this field from the
  // tree.
  RefPtr<Ref> keep = hold(this);
  TextInputDispatcher::getInstance().setFocusedField(this);
  // Moving the focus runs the old field's onEditingEnded, which may move it again, so the focus is
  // checked anew here and once more for the result.
  if (m_delegate && isEditing()) m_delegate->onEditingBegan(this);
  return isEditing();
}

void TextField::endEditing() {
  if (isEditing()) TextInputDispatcher::getInstance().setFocusedField(nullptr);
}

// Called by the dispatcher once the focus has moved on, so isEditing() is already false when the
// delegate hears of it.
void TextField::focusLost() {
  RefPtr<Ref> keep = hold(this);
  if (m_delegate) m_delegate->onEditingEnded(this);
}

void TextField::notifyChanged() {
  RefPtr<Ref> keep = hold(this);
  if (m_delegate) m_delegate->onTextChanged(this, m_text);
}

// Adds as many whole characters as the limit leaves room for and returns how many, or 0 without
// telling the delegate when nothing was added.
size_t TextField::insertText(const std::string& typed) {
  const std::string clean = utf8::sanitize(typed);
  if (clean.empty()) return 0;
  size_t room = utf8::length(clean);
  if (m_maxLength > 0) {
    const size_t have = getTextLength();
    // Testing for a full field first keeps the unsigned subtraction from wrapping. With a limit of
    // 10 and 8 characters present, 5 typed ones are cut to 2.
    room = have >= static_cast<size_t>(m_maxLength) ? 0 : std::min(room, static_cast<size_t>(m_maxLength) - have);
  }
  if (room == 0) return 0;
  m_text += utf8::prefix(clean, room);
  refreshLabels();
  // Comes last, so the delegate sees the new text and labels; after it only a local is used, as
  // the field may be gone.
  notifyChanged();
  return room;
}

void TextField::deleteBackward() {
  if (m_text.empty()) return;
  m_text = utf8::dropLast(m_text);
  refreshLabels();
  notifyChanged();
}

void TextField::pressReturn() {
  // Keeps the field alive for endEditing, even if onReturn removes it.
  RefPtr<Ref> keep = hold(this);
  if (m_delegate) m_delegate->onReturn(this);
  endEditing();
}

// --- touches ---

bool TextField::onTouchBegan(Touch* touch) {
  if (!canTakeTouches()) return false;
  if (!isTouchInside(touch)) {
    endEditing();  // a tap elsewhere puts the field down
    return false;
  }
  // Only remembered here; editing starts when the same touch is lifted inside the field.
  m_tapTouch = touch;
  return true;
}

void TextField::onTouchEnded(Touch* touch) {
  // Other fingers are ignored, so they neither start editing nor end the tap.
  if (!touch || m_tapTouch.get() != touch) return;
  m_tapTouch.reset();
  if (isTouchInside(touch)) beginEditing();
}

void TextField::onTouchCancelled(Touch* touch) {
  if (touch && m_tapTouch.get() == touch) m_tapTouch.reset();
}

void TextField::onExit() {
  // A field outside the running scene must not keep the focus, so it is given up before the base
  // class leaves.
  endEditing();
  Control::onExit();
}

void TextField::visit(Renderer& renderer, const DrawContext& parent) {
  if (!isVisible()) return;
  const Size size = getContentSize();
  // Text longer than the field is cut at its edges. Each push needs its pop, hence the visibility
  // test comes before it.
  renderer.pushClipRect(childContext(parent).transform.applyToRect({0, 0, size.width, size.height}));
  Control::visit(renderer, parent);
  renderer.popClipRect();
}

// --- focus ---

TextInputDispatcher& TextInputDispatcher::getInstance() {
  static TextInputDispatcher dispatcher;
  return dispatcher;
}

void TextInputDispatcher::setFocusedField(TextField* field) {
  TextField* old = m_focused.get();
  if (old == field) return;
  // Recorded before the old field is told, so a delegate that moves the focus from onEditingEnded
  // starts from the new state.
  m_focused = field;
  // Without SDL's video system the focus still moves, but SDL's text input is left alone.
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    if (field) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
  if (old) old->focusLost();
}

void TextInputDispatcher::handleTextInput(const char* text) {
  TextField* field = m_focused.get();
  if (!text || !field || !field->isRunning()) return;
  // Goes through insertText, so typed text meets the same cleaning and limit as any other
  // insertion.
  field->insertText(text);
}

void TextInputDispatcher::handleKey(int sdlKeyCode) {
  TextField* field = m_focused.get();
  if (!field || !field->isRunning()) return;
  if (sdlKeyCode == SDLK_BACKSPACE) field->deleteBackward();
  else if (sdlKeyCode == SDLK_RETURN || sdlKeyCode == SDLK_KP_ENTER) field->pressReturn();
}

// Drops the focus without calling focusLost, so no delegate hears of it, unlike
// setFocusedField(nullptr).
void TextInputDispatcher::reset() {
  if (m_focused.get() && SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
  m_focused.reset();
}

}  // namespace engine
