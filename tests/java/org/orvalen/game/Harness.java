// Drives lumora-jni in a real Java machine the way the phone's host activity does, and checks what the
// game does with each call and what it sends back.
package org.orvalen.game;

import java.util.List;
import java.util.concurrent.atomic.AtomicInteger;
import org.orvalen.engine.EngineRenderer;

public final class Harness {
  private static int checks = 0;
  private static int failures = 0;

  private static void check(boolean ok, String what) {
    ++checks;
    if (!ok) {
      ++failures;
      System.out.println("FAILED: " + what);
    }
  }

  private static void checkEqual(Object want, Object got, String what) {
    check(want.equals(got), what + " (want " + want + ", got " + got + ")");
  }

  private static Thread hostThread(Runnable call) {
    Thread thread = new Thread(call, "host-ui");
    thread.start();
    return thread;
  }

  public static void main(String[] args) throws Exception {
    System.loadLibrary("lumora-jni");
    System.loadLibrary("lumora-jni-probe");

    // This thread plays the drawing thread: it starts the renderer (the game's main menu) and runs the frames.
    EngineRenderer.nativeInit(640, 960);
    for (int frame = 0; frame < 3; ++frame) EngineRenderer.nativeRender();
    MainActivity.onActCreate();
    MainActivity.onShareStart();

    // Recommended-app coins: once per key, kept apart from the game's own keys, sane amounts only.
    checkEqual(50, ShareProbe.coins(), "a fresh install holds 50 coins");
    MainActivity.awardApkCoins("com.example.puzzle", 30);
    MainActivity.awardApkCoins("com.example.puzzle", 30);
    checkEqual(80, ShareProbe.coins(), "one key pays once");
    MainActivity.awardApkCoins("com.example.cards", 20);
    checkEqual(100, ShareProbe.coins(), "a second key pays again");
    MainActivity.awardApkCoins("music", 10);
    checkEqual(110, ShareProbe.coins(), "a key spelling a game key pays under its own prefix");
    check(ShareProbe.musicOn(), "the music switch stays on");
    check(ShareProbe.storedFlag("apk:music"), "the flag sits under the prefix");
    check(!ShareProbe.storedFlag("music"), "and not under the game's key");
    MainActivity.awardApkCoins(null, 30);
    MainActivity.awardApkCoins("bad key\n", 30);
    MainActivity.awardApkCoins("\ud800broken", 30);
    MainActivity.awardApkCoins("com.example.other", -30);
    MainActivity.awardApkCoins("com.example.other", 0);
    checkEqual(110, ShareProbe.coins(), "null, broken or unsafe keys and bad amounts pay nothing");

    // Offer-wall coins.
    MainActivity.addCoins(7);
    MainActivity.addCoins(-7);
    MainActivity.addCoins(Integer.MAX_VALUE);
    checkEqual(117, ShareProbe.coins(), "addCoins pays sane amounts only");

    // Share completion reaches live listeners only.
    long alive = ShareProbe.createListener();
    long freed = ShareProbe.createListener();
    ShareProbe.destroyListener(freed);
    MainActivity.onShareComplete(1, 200, "shared \u2713 \ud83d\ude00");
    checkEqual(1, ShareProbe.timesHeard(alive), "the live listener hears the share");
    checkEqual(200, ShareProbe.lastErr(alive), "with its result");
    check(ShareProbe.lastDesIs(alive, "shared \u2713 \ud83d\ude00"), "and its description, character for character");
    checkEqual(0, ShareProbe.timesHeard(freed), "a freed listener is not called");
    MainActivity.onShareComplete(1, 503, null);
    checkEqual(2, ShareProbe.timesHeard(alive), "a null description still reports the result");
    checkEqual(503, ShareProbe.lastErr(alive), "a failed share arrives as failed");
    check(ShareProbe.lastDesIs(alive, ""), "a null description reads as empty");
    ShareProbe.destroyListener(alive);
    MainActivity.onShareComplete(1, 200, "nobody");
    checkEqual(2, ShareProbe.timesHeard(alive), "with no live listener a report does nothing");

    // The highest level read back.
    checkEqual(1, MainActivity.getMaxLevel(), "a fresh install's highest level");
    ShareProbe.setMaxLevel(23);
    checkEqual(23, MainActivity.getMaxLevel(), "the highest level read back");

    // The game's messages arrive as JSON strings.
    AppBridge.takeReceived();
    ShareProbe.sendMessage("startFeedback", null, null);
    ShareProbe.sendMessage("startShare", "content", "\u8fc7\u5173 \u2713 \ud83d\ude00");
    AppBridge.throwOnNextMessage();
    ShareProbe.sendMessage("startRate", "to_be_called", "onRated");
    ShareProbe.sendMessage("startAlarm", "delaySeconds", "4500");
    List<String> received = AppBridge.takeReceived();
    checkEqual(4, received.size(), "every message arrives, even after the host threw");
    if (received.size() == 4) {
      checkEqual("{\"calling_method_name\":\"startFeedback\"}", received.get(0), "a message without a dictionary");
      checkEqual("{\"calling_method_name\":\"startShare\",\"calling_method_params\":{\"content\":"
              + "\"\\u8FC7\\u5173 \\u2713 \\uD83D\\uDE00\"}}", received.get(1), "non-ASCII text escaped");
      checkEqual("{\"calling_method_name\":\"startAlarm\",\"calling_method_params\":{\"delaySeconds\":\"4500\"}}",
          received.get(3), "the alarm's delay as text");
    }

    // Envelopes from the host: dispatched by name; anything else is refused without harm.
    ShareProbe.watchHostCall("onRated");
    AppBridge.sendMessageToGame("{\"calling_method_name\":\"onRated\",\"calling_method_params\":{\"ok\":\"1\"}}");
    AppBridge.sendMessageToGame("[\"onRated\"]");
    AppBridge.sendMessageToGame("{\"calling_method_name\":\"onRated\",\"calling_method_params\":7}");
    AppBridge.sendMessageToGame("not json");
    AppBridge.sendMessageToGame(null);
    checkEqual(1, ShareProbe.hostCallsSeen("onRated"), "only the well-formed envelope reaches its handler");

    // Calls from another thread wait for the drawing thread's next frame.
    int before = ShareProbe.coins();
    Thread grant = hostThread(() -> {
      MainActivity.addCoins(5);
      MainActivity.awardApkCoins("com.example.threaded", 10);
    });
    grant.join();
    checkEqual(before, ShareProbe.coins(), "a host thread's grant waits for the drawing thread");
    EngineRenderer.nativeRender();
    checkEqual(before + 15, ShareProbe.coins(), "and is paid on the next frame");

    AtomicInteger level = new AtomicInteger(0);
    Thread reader = hostThread(() -> level.set(MainActivity.getMaxLevel()));
    while (reader.isAlive()) {
      EngineRenderer.nativeRender();
      Thread.sleep(1);
    }
    checkEqual(23, level.get(), "a host thread reads the highest level through the drawing thread");

    // Going to the background with lives short asks the host for the refill reminder.
    AppBridge.takeReceived();
    ShareProbe.setLives(2);
    EngineRenderer.nativeOnPause();
    EngineRenderer.nativeRender();
    EngineRenderer.nativeOnResume();
    EngineRenderer.nativeRender();
    List<String> reminders = AppBridge.takeReceived();
    checkEqual(List.of("{\"calling_method_name\":\"startAlarm\",\"calling_method_params\":{\"delaySeconds\":\"4500\"}}"),
        reminders, "the game's own reminder message arrives as JSON");

    EngineRenderer.nativeInit(720, 1280);  // the drawing context was re-created
    EngineRenderer.nativeRender();

    System.out.println("java harness: " + (checks - failures) + " of " + checks + " checks passed");
    System.exit(failures == 0 ? 0 : 1);
  }
}
