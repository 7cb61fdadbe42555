/*
 * The lock view: while the vault is locked (the menu's or the tray's Lock, the auto-lock, the
 * window brought back from the tray or the float bar) the main page shows only the e-mail
 * address, the master password, Unlock and Quit. The page holds none of the vault's data
 * meanwhile, and the native side holds neither the record key nor a protected vault's file key:
 * Unlock (UnlockWin) opens the vault again, and the page then reads it anew. Nothing here
 * replaces, deletes or downloads over the vault.
 */
(function () {
  'use strict';
  const QV = window.QV;
  const B = QV.bridge;
  const { $, t } = QV;

  class LockView {
    constructor(store, commands) {
      this.store = store;
      this.commands = commands;
      this.box = $('#lockView');
      this.email = $('#lockEmail');
      this.password = $('#lockPassword');
      this.msg = $('#lockMsg');
      QV.revealButton($('#lockReveal'), [this.password]);
      $('#lockGo').addEventListener('click', () => this.unlock());
      $('#lockQuit').addEventListener('click', () => B.win('quitApp', [], null));
      this.password.addEventListener('input', () => { this.password.className = 'input'; });
      /* Enter unlocks; no key of the page behind reaches anything while locked */
      this.box.addEventListener('keydown', (ev) => {
        ev.stopPropagation();
        if (ev.keyCode === 13 && ev.target.tagName !== 'BUTTON') {
          ev.preventDefault();
          this.unlock();
        }
      });
      store.subscribe((notice) => {
        if (notice.locked) this.render();
      });
    }

    render() {
      const locked = this.store.locked;
      this.box.className = 'lockview' + (locked ? '' : ' hidden');
      document.body.classList.toggle('locked', locked);
      if (!locked) return;
      this.password.value = '';
      this.password.className = 'input';
      QV.setMsg(this.msg, '');
      if (!this.email.value) {
        this.email.value = String(B.app('getLastVaultEmail', [], '') || B.app('getLastLoginEmail', [], '') || '');
      }
      (this.email.value ? this.password : this.email).focus();
    }

    unlock() {
      const email = this.email.value.trim();
      const pw = this.password.value;
      if (!email || !pw) {
        QV.setMsg(this.msg, t('login.needBoth'));
        (email ? this.password : this.email).focus();
        return;
      }
      QV.setMsg(this.msg, t('login.working'), 'info');
      const progress = QV.keyProgress($('#lockProgress'));
      const r = Number(B.win('UnlockWin', [email, pw], -1));
      progress.done();
      if (r === 1) {
        this.password.value = '';
        QV.setMsg(this.msg, '');
        this.commands.readAgain();
        return;
      }
      QV.setMsg(this.msg, t(r === 0 ? 'login.wrong' : 'lock.noVault'));
      this.password.value = '';
      this.password.className = 'input bad';
      this.password.focus();
    }
  }

  QV.LockView = LockView;
})();
