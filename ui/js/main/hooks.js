/*
 * What the native side calls in the main page, and what the float bar and the dialogs call
 * through "parent_top" (the main window's frame). Results are texts, as the callers read them.
 *
 *   onVaultLocked()      the main window locked the vault (menu, tray, auto-lock): the page drops
 *                        its data and shows its lock view
 *   onVaultUnlocked()    the master password was given again: the vault is read anew
 *   onVaultChanged()     another program (the command-line tool, a sync) changed the vault: it
 *                        is read again; the view, the search, the record shown and an open
 *                        editor stay
 *   onHomePage()         the tray's "Homepage"
 *   BrokenApp()          the program ends: nothing is left in clear
 *   QVFloatSearch(text)  the float bar's search: JSON list of at most 8 matches, or "locked"
 *   QVFloatCopy(id, what)  copies a record's password (what: "password" or none), user name
 *                        ("user") or one-time code ("code"): "1", or "0" when it has none
 *   QVReturnFromFloat()  back from the float bar to the main window
 */
(function () {
  'use strict';
  const QV = window.QV;
  const B = QV.bridge;
  const R = QV.records;

  const FLOAT_RESULTS = 8;
  const FLOAT_ICON_CHARS = 20000;   /* larger icons are not sent to the float bar */

  function installHooks(store, commands) {
    window.onVaultLocked = () => {
      commands.drop(false);
      return true;
    };

    window.onVaultUnlocked = () => {
      commands.readAgain();
      return true;
    };

    window.onVaultChanged = () => {
      if (store.locked) return false;
      commands.load();
      return true;
    };

    window.onHomePage = () => {
      commands.home();
      return true;
    };

    window.BrokenApp = () => {
      commands.forget();
      return true;
    };

    window.QVFloatSearch = (query) => {
      if (store.locked) return '"locked"';
      commands.finishReading();
      const found = store.find(query).slice(0, FLOAT_RESULTS);
      return JSON.stringify(found.map((r) => ({
        id: r.id,
        title: r.title,
        sub: R.subtitle(r),
        secret: !!R.firstSecret(r),
        user: !!R.userNameField(r),
        code: !!R.oneTimeCodeField(r),
        color: r.color,
        icon: r.icon.length < FLOAT_ICON_CHARS ? r.icon : ''
      })));
    };

    window.QVFloatCopy = (id, what) => {
      const rec = store.locked ? null : store.record(id);
      if (!rec || rec.deleted) return '0';
      if (what === 'user') {
        const field = R.userNameField(rec);
        if (!field) return '0';
        B.app('CopyTextToClipbord', [field.value], null);
        return '1';
      }
      if (what === 'code') {
        const field = R.oneTimeCodeField(rec);
        return field && B.app('CopyOneTimeCode', [field.value], false) ? '1' : '0';
      }
      const secret = R.firstSecret(rec);
      if (!secret) return '0';
      QV.copySecret(secret.value);
      return '1';
    };

    /* The import dialog's preview of a file: what it would add, written nowhere (JSON text). */
    window.QVImportPreview = (path) => {
      const type = QV.importType(path);
      if (!type) return '';
      return String(B.win('PreviewImportFile', [String(path), type], '') || '');
    };

    /* The formats the import reads, for the import dialog (JSON array text). */
    window.QVImportFormats = () => String(B.win('ImportFormats', [], '[]') || '[]');

    /*
     * Called in the float page's own key or click handler, never from a timer: while a page
     * timer runs, the engine fires no timer of any page, and the master-password dialog that
     * ReturnMainWin opens needs its timers.
     */
    window.QVReturnFromFloat = () => {
      B.win('ReturnMainWin', [], null);
      return '1';
    };

  }

  QV.installMainHooks = installHooks;
})();
