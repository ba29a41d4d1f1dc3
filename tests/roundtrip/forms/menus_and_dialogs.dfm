object Form1: TForm1
  Caption = 'Menus'
  Menu = MainMenu1
  object Button1: TButton
    Left = 8
    Top = 8
    Width = 75
    Height = 25
    Action = Action1
    TabOrder = 0
  end
  object MainMenu1: TMainMenu
    Images = ImageList1
    Left = 16
    Top = 40
    object File1: TMenuItem
      Caption = '&File'
      object Open1: TMenuItem
        Caption = '&Open...'
        OnClick = Open1Click
      end
      object N1: TMenuItem
        Caption = '-'
      end
    end
  end
  object PopupMenu1: TPopupMenu
    Left = 48
    Top = 40
    object Copy1: TMenuItem
      Caption = '&Copy'
    end
  end
  object OpenDialog1: TOpenDialog
    Filter = 'Forms|*.dfm'
    Left = 80
    Top = 40
  end
  object Timer1: TTimer
    Interval = 500
    OnTimer = Timer1Timer
    Left = 112
    Top = 40
  end
  object ImageList1: TImageList
    Left = 144
    Top = 40
  end
  object ActionList1: TActionList
    Left = 176
    Top = 40
    object Action1: TAction
      Caption = 'Go'
    end
  end
end
