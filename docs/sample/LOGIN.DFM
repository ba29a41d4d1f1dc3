object LoginForm: TLoginForm
  Left = 245
  Top = 160
  BorderStyle = bsDialog
  Caption = 'Sign in'
  ClientHeight = 186
  ClientWidth = 313
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  TextHeight = 13
  object lblUser: TLabel
    Left = 16
    Top = 20
    Width = 54
    Height = 13
    Caption = '&User name:'
    FocusControl = edUser
  end
  object edUser: TEdit
    Left = 104
    Top = 16
    Width = 193
    Height = 21
    TabOrder = 0
  end
  object lblServer: TLabel
    Left = 16
    Top = 56
    Width = 34
    Height = 13
    Caption = '&Server:'
    FocusControl = cbServer
  end
  object cbServer: TComboBox
    Left = 104
    Top = 52
    Width = 193
    Height = 21
    Style = csDropDownList
    Items.Strings = (
      'Production'
      'Test'
      'Local')
    TabOrder = 1
  end
  object chkRemember: TCheckBox
    Left = 104
    Top = 88
    Width = 145
    Height = 17
    Caption = '&Remember me'
    TabOrder = 2
  end
  object btnOK: TButton
    Left = 136
    Top = 144
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 3
    OnClick = btnOKClick
  end
  object btnCancel: TButton
    Left = 222
    Top = 144
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 4
  end
end
