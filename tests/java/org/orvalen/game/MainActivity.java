// The host activity's native methods, as the phone app declares them.
package org.orvalen.game;

public final class MainActivity {
  private MainActivity() {}

  public static native void awardApkCoins(String apkkey, int apkcoins);
  public static native void addCoins(int coins);
  public static native void onShareStart();
  public static native void onShareComplete(int platform, int err, String des);
  public static native void onActCreate();
  public static native int getMaxLevel();
}
