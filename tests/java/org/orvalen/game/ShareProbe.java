// The harness's window into the game: share listeners it can create and free, a message sender, an
// answer handler and the progress values it checks. Lives in a separate test library.
package org.orvalen.game;

public final class ShareProbe {
  private ShareProbe() {}

  public static native long createListener();
  public static native void destroyListener(long id);
  public static native int timesHeard(long id);
  public static native int lastErr(long id);
  public static native boolean lastDesIs(long id, String expected);

  // Sends a game message; a null key sends it without a dictionary.
  public static native void sendMessage(String name, String key, String value);
  // Counts the host envelopes that reach a handler registered under name.
  public static native void watchHostCall(String name);
  public static native int hostCallsSeen(String name);

  public static native int coins();
  public static native void setMaxLevel(int level);
  public static native void setLives(int lives);
  public static native boolean storedFlag(String key);
  public static native boolean musicOn();
}
