// A stand-in for the phone's host layer, for the desktop tests of the JNI host bridge. It writes
// every text it is given to the file named by the system property ironshift.host.log (UTF-8,
// one line each; "#created" for every construction) and answers some texts the way a host does,
// from another thread, through the native the game registers.
package com.android.boot.relay;

import java.io.FileOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;

public class AndroidHelper {
    private static native void sendMessageToGame(String objectName, String methodName, String text);

    private static final String RECEIVER = System.getProperty("ironshift.host.receiver", "AndroidMsgReceiver");

    public AndroidHelper() {
        record("#created");
    }

    public void invoke(String text) {
        record(text);
        if (text.startsWith("Reward")) {
            replyFromAnotherThread(RECEIVER, "GetAndroidMsg", text);
        } else if (text.startsWith("ClickGrant")) {
            replyFromAnotherThread(RECEIVER, "CustomReward", text.substring("ClickGrant".length()));
        } else if (text.startsWith("ClickEcho")) {
            // Sends the text back unchanged, so the game can check every character survived.
            replyFromAnotherThread(RECEIVER, "CustomReward", text);
        } else if (text.startsWith("ClickLost")) {
            replyFromAnotherThread("NoSuchObject", "GetAndroidMsg", text);
        } else if (text.startsWith("ClickThrow")) {
            throw new IllegalStateException("host refused " + text);
        }
    }

    private static void replyFromAnotherThread(String object, String method, String text) {
        Thread t = new Thread(() -> sendMessageToGame(object, method, text));
        t.start();
        try {
            t.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static synchronized void record(String text) {
        String file = System.getProperty("ironshift.host.log");
        if (file == null) return;
        try (FileOutputStream out = new FileOutputStream(file, true)) {
            out.write((text + "\n").getBytes(StandardCharsets.UTF_8));
        } catch (IOException e) {
            throw new RuntimeException(e);
        }
    }
}
