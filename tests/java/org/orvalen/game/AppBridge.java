// The host's bridge class: receives the game's message envelopes and can send envelopes back.
package org.orvalen.game;

import java.util.ArrayList;
import java.util.List;

public final class AppBridge {
  private static final List<String> received = new ArrayList<>();
  private static volatile boolean throwNext = false;

  private AppBridge() {}

  // Called by the game with one JSON envelope; the name is spelled as the game spells it.
  public static void RecieveCppMessage(String json) {
    synchronized (received) {
      received.add(json);
    }
    if (throwNext) {
      throwNext = false;
      throw new IllegalStateException("the host failed while handling " + json);
    }
  }

  // An envelope from the host to the game.
  public static native void sendMessageToGame(String json);

  public static List<String> takeReceived() {
    synchronized (received) {
      List<String> out = new ArrayList<>(received);
      received.clear();
      return out;
    }
  }

  public static void throwOnNextMessage() { throwNext = true; }
}
