/*
 * The main menu (the gear in the title bar) and what its entries do: options, the master
 * password, the generator, backup, restore, export, import, sync, the keyboard shortcuts,
 * about, lock and exit.
 *
 * Dialog pages open with "XPageOpera" of their own, without the vault operations and without
 * the main window's slots: so this page does the vault work once the dialog has returned, and
 * stores the options itself (setOptions on its own object makes the main window apply them).
 */
(function () {
  'use strict';
  const QV = window.QV;
  const B = QV.bridge;
  const { $, t } = QV;

  class MainMenu {
    constructor(store, commands) {
      this.store = store;
      this.commands = commands;
      this.menu = $('#menu');
      this.button = $('#btnMenu');
      this.button.addEventListener('click', (ev) => {
        ev.stopPropagation();
        this.toggle();
      });
      this.menu.addEventListener('click', (ev) => {
        const b = ev.target.closest ? ev.target.closest('button[data-cmd]') : null;
        if (b) this.run(b.getAttribute('data-cmd'));
      });
      this.menu.addEventListener('keydown', (ev) => {
        QV.menuKeys(this.menu, ev, () => {
          this.toggle(false);
          this.button.focus();
        });
      });
      document.addEventListener('mousedown', (ev) => {
        if (ev.target.closest && !ev.target.closest('#menu') && !ev.target.closest('#btnMenu')) this.toggle(false);
      });
      store.subscribe((notice) => {
        if (notice.locked && store.locked) this.toggle(false);
      });
    }

    /* Opens (show true), closes (false) or flips the menu; an open menu has its first entry focused. */
    toggle(show) {
      const menu = this.menu;
      const open = menu.className.indexOf('hidden') < 0;
      if (show === undefined) show = !open;
      if (!show || this.store.locked) {
        menu.className = 'menu hidden';
        return;
      }
      const r = this.button.getBoundingClientRect();
      menu.className = 'menu';
      menu.style.top = (r.bottom + 4) + 'px';
      menu.style.left = Math.max(8, r.right - menu.offsetWidth) + 'px';
      const first = menu.querySelector('button');
      if (first) first.focus();
    }

    /* An entry's command (its data-cmd); the editor is left first, except to lock or quit. */
    run(cmd) {
      this.toggle(false);
      /* nothing of the menu works on a locked vault */
      if (this.store.locked) return;
      if (cmd !== 'lock' && cmd !== 'quit' && cmd !== 'shortcuts' && !this.commands.leaveEditor()) return;
      switch (cmd) {
        case 'options': return this.options();
        case 'password': return QV.showDialog('changepwd.html', { email: B.app('getLastLoginEmail', [], '') });
        case 'generator': return QV.showDialog('generator.html', { use: false });
        case 'backup': return this.backup();
        case 'restore': return this.restore();
        case 'export': return this.exportData();
        case 'import': return this.importData();
        case 'sync': return this.sync();
        case 'about': return QV.showDialog('about.html', {});
        case 'shortcuts': return QV.showDialog('shortcuts.html', {});
        case 'lock': return this.commands.lock();
        case 'quit': return B.win('quitApp', [], null);
      }
    }

    options() {
      const r = QV.showDialog('options.html', {});
      if (!r.ok || !r.value || typeof r.value !== 'object') return;
      const protect = r.value.protect;
      delete r.value.protect;
      const restart = r.value.needrestart === '1';
      /* the vault file first: a restart asked for below would cut it short */
      if (!restart) this.changeProtection(protect);
      /* saved through this window's object, so the main window applies them (and restarts when asked) */
      B.app('setOptions', [JSON.stringify(r.value)], null);
      QV.toast(t('options.saved'));
    }

    /*
     * The options page's "Protect the vault file with my master password" ('1' or '0'): the
     * vault is copied under its new key after the master password was given. Backups and cloud
     * copies made before keep their key, so the user is told and offered a fresh upload.
     */
    changeProtection(want) {
      if (want !== '1' && want !== '0') return;
      const on = want === '1';
      if (!!B.app('isVaultProtected', [], false) === on) return;
      const creds = QV.askCredentials({
        title: t(on ? 'protect.onTitle' : 'protect.offTitle'),
        message: t(on ? 'protect.onAsk' : 'protect.offAsk'),
        askEmail: false,
        ok: t(on ? 'protect.onOk' : 'protect.offOk')
      });
      if (!creds) return;
      QV.toast(t(on ? 'protect.onWorking' : 'protect.offWorking'));
      const code = Number(B.app(on ? 'protectQVLData' : 'unprotectQVLData', [creds.password], -2));
      if (code === -1) {
        QV.tell(t(on ? 'protect.onTitle' : 'protect.offTitle'), t('protect.wrong'), 'error');
        return;
      }
      if (code !== 1) {
        QV.tell(t(on ? 'protect.onTitle' : 'protect.offTitle'), t('protect.failed'), 'error');
        return;
      }
      const syncOn = String(B.app('getCloudDriveInfoValueByName', ['CloudDriveName'], '') || '').toLowerCase() === 'aliyuncs';
      const message = t(on ? 'protect.onDone' : 'protect.offDone');
      const detail = t('protect.oldCopies') + (syncOn ? '\n\n' + t('protect.uploadAsk') : '');
      if (!syncOn) {
        QV.ask({ title: t(on ? 'protect.onTitle' : 'protect.offTitle'), message, detail, cancel: false, icon: 'check' });
        return;
      }
      const upload = QV.confirm({
        title: t(on ? 'protect.onTitle' : 'protect.offTitle'),
        message,
        detail,
        icon: 'check',
        ok: t('protect.uploadNow'),
        cancel: t('protect.uploadLater')
      });
      if (upload) this.sync();
    }

    backup() {
      if (!QV.showDialog('backup.html', {}).ok) return;
      const path = String(B.app('BackupQVLDFile', [], '') || '');
      if (path) {
        QV.tell(t('backup.title'), t('backup.done', [path]));
        return;
      }
      /* no path: cancelled, or refused for the reason the vault gives */
      const why = String(B.app('lastFileError', [], '') || '');
      if (why) QV.tell(t('backup.title'), t('backup.error.' + why), 'error');
    }

    /*
     * 0: restored (the program starts again on it), 1: not a vault file, 2: no file or no copy,
     * 3: a protected backup that the e-mail and master password given do not open. A backup
     * that does not open under the vault's key in use asks for the e-mail and master password
     * it was made with.
     */
    restore() {
      if (!QV.showDialog('restore.html', {}).ok) return;
      const path = String(B.app('openExistQVLData', [], '') || '');
      if (!path) return;
      let code = Number(B.app('recoverQVLData', [path], 2));
      if (code === 1 && String(B.app('vaultFileKind', [path], '')) === 'protected') {
        const creds = QV.askCredentials({
          title: t('restore.title'),
          message: t('restore.protected'),
          detail: path,
          email: String(B.app('getLastVaultEmail', [], '') || '')
        });
        if (!creds) return;
        code = Number(B.app('recoverProtectedQVLData', [path, creds.email, creds.password], 2));
      }
      if (code === 0) {
        QV.tell(t('restore.title'), t('restore.done'));
        B.win('restartApp', [], null);
      } else if (code === 3) {
        QV.tell(t('restore.title'), t('restore.wrongKey', [path]), 'error');
      } else if (code === 1) {
        QV.tell(t('restore.title'), t('restore.notVault', [path]), 'error');
      } else {
        QV.tell(t('restore.title'), t('restore.noPath'), 'error');
      }
    }

    /* The explanation, the master password (a cancel ends it quietly), then the file. */
    exportData() {
      const r = QV.showDialog('export.html', {});
      if (!r.ok) return;
      if (B.has(null, 'ConfirmExport') && B.win('ConfirmExport', [], false) !== true) return;
      if (r.value === 'managers') {
        if (B.win('ExportForManagersToFile', [], false)) QV.toast(t('export.done'));
        else QV.tell(t('export.title'), t('export.managersNotDone'), 'error');
        return;
      }
      if (B.win('ExportToFile', [], false)) QV.toast(t('export.done'));
      else QV.tell(t('export.title'), t('export.notDone'), 'error');
    }

    /* The import dialog gives the file; the main window reads it into the vault; the page reads the vault again. */
    importData() {
      const r = QV.showDialog('import.html', {});
      if (!r.ok || !r.value) return;
      const path = String(r.value);
      const type = QV.importType(path);
      if (!type) {
        QV.tell(t('import.title'), t('import.badType'), 'error');
        return;
      }
      const result = QV.parse.json(String(B.win('ImportFileWithResult', [path, type], '') || ''), null);
      this.commands.load();
      if (!result || !result.ok) {
        /* a file the vault refused says why; anything else is reported in general words */
        const why = result ? String(result.error || '') : '';
        QV.tell(t('import.title'), why ? t('import.error.' + why) : t('import.notImported'), 'error');
        return;
      }
      const added = Number(result.added) || 0;
      const skipped = Number(result.skipped) || 0;
      const words = [added > 0 ? QV.tn('import.added', added) : t('import.addedNone')];
      if (skipped > 0) words.push(QV.tn('import.skipped', skipped));
      QV.tell(t('import.title'), words.join(' '));
    }

    /* The sync dialog; the vault may have been replaced by the cloud's copy, so it is read again. */
    sync() {
      if (!B.has('QVLSyncAdapter', 'ShowSyncDialog')) {
        QV.toast(t('sync.unavailable'), 'error');
        return;
      }
      B.call('QVLSyncAdapter', 'ShowSyncDialog', [], null);
      this.commands.load();
    }
  }

  QV.MainMenu = MainMenu;
})();
