package com.qovra.commons.crypt;

/** Receives the progress of {@link SecureTransportManager#shred}, on the shredding thread. */
public interface ShredListener {
    /**
     * @param percent the share of the whole job done, 1 to 100, rising; 100 comes once, at the end
     * @return false to stop the job
     */
    boolean notifyPercentDone(int percent);
}
